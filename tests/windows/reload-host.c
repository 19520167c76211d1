/* A host that loads the library for each command and frees it after:
 * LoadLibrary, ShowDlg, FreeLibrary, twice; the library must stay loaded
 * after the first free and the process must exit cleanly. Before that, a
 * first call from a worker thread must be refused without a window. */
#include "hostdriver.h"

static ShowDlgFn g_workerShowDlg;
static int32_t g_workerResult = 42;

static DWORD WINAPI workerCall(LPVOID unused)
{
    (void)unused;
    g_workerResult = g_workerShowDlg();
    return 0;
}

int main(void)
{
    static const struct Step closeWithEscape[] = {
        {StepWaitForWindow, 0, NULL, NULL},
        {StepPressKey, VK_ESCAPE, NULL, NULL},
        {StepDone, 0, NULL, NULL},
    };
    ShowDlgFn showDlg;
    HMODULE library;
    HANDLE worker;
    int round;

    library = loadVelmora(&showDlg);
    if (!library)
        return 2;
    g_workerShowDlg = showDlg;
    worker = CreateThread(NULL, 0, workerCall, NULL, 0, NULL);
    CHECK(WaitForSingleObject(worker, 20000) == WAIT_OBJECT_0, "the worker thread's call did not come back");
    CHECK(g_workerResult == 0, "the worker thread's call returned %ld", (long)g_workerResult);
    CHECK(findCaptionWindow(NULL) == NULL, "a window is left from the worker thread's call");
    if (g_failures)
        ExitProcess(1); /* a window on the worker thread would block the rest */
    CloseHandle(worker);
    FreeLibrary(library);

    for (round = 1; round <= 2; ++round) {
        int32_t result;
        library = loadVelmora(&showDlg);
        if (!library)
            return 2;
        runScript(closeWithEscape);
        result = showDlg();
        CHECK(result == 0, "round %d: ShowDlg returned %ld", round, (long)result);
        CHECK(scriptFinished(), "round %d ended before its script did (step %d)", round, g_step);
        CHECK(FreeLibrary(library), "round %d: FreeLibrary failed", round);
        CHECK(GetModuleHandleA("Velmora.dll") != NULL, "round %d: Velmora.dll was unloaded", round);
        printf("round %d returned %ld\n", round, (long)result);
        fflush(stdout);
    }
    printf("reload-host: %d failures\n", g_failures);
    return g_failures ? 1 : 0;
}
