#include "velmora.h"

#include "showdlg.h"

extern "C" VELMORA_API int32_t VELMORA_CALL ShowDlg(void)
{
    return Velmora::showDialog();
}
