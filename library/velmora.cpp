#include "velmora.h"

#include "showdlg.h"

#ifdef _WIN32
#include <windows.h>

namespace {

// A host may free the DLL after each call and load it again for the next;
// Qt, once started, cannot be unloaded and started again in one process,
// so the first call keeps the DLL (and with it Qt) loaded for good.
void pinThisLibrary()
{
    static const bool pinned = [] {
        HMODULE self = nullptr;
        return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  reinterpret_cast<LPCWSTR>(&pinThisLibrary), &self)
            != 0;
    }();
    (void)pinned;
}

} // namespace
#endif

extern "C" VELMORA_API int32_t VELMORA_CALL ShowDlg(void)
{
#ifdef _WIN32
    pinThisLibrary();
#endif
    return Velmora::showDialog();
}
