#pragma once

#include <stdint.h>

#if defined(_WIN32)
// Velmora.def exports the plain name ShowDlg; __declspec(dllexport) would
// add the 32-bit decorated _ShowDlg@0 as a second export.
#define VELMORA_API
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
