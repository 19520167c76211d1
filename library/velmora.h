#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define VELMORA_API __declspec(dllexport)
#define VELMORA_CALL __stdcall
#else
#define VELMORA_API __attribute__((visibility("default")))
#define VELMORA_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Shows the monthly analysis window modally and returns when it closes:
// -1 when it ended with the OK result, else 0. Never throws.
VELMORA_API int32_t VELMORA_CALL ShowDlg(void);

#ifdef __cplusplus
}
#endif
