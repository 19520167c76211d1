/* A host with its own top-level window and message loop, as a business
 * application is: its button's command calls ShowDlg. Checks that its
 * window is disabled while ours is shown and enabled and active again
 * afterwards; that the Query without the client library shows the message
 * naming the vendor library and the window keeps working; that Escape gives
 * 0; and that a second call works.
 * Usage: gui-host VENDOR-LIBRARY (the name the message must hold, ASCII;
 *        "big5" for the Chinese name the Big5 configuration gives) */
#include "hostdriver.h"

static HWND g_host;
static ShowDlgFn g_showDlg;
static const wchar_t *g_vendor;
static int g_calls;

static void hostIsDisabled(HWND ours)
{
    (void)ours;
    CHECK(!IsWindowEnabled(g_host), "the host's window is enabled while ours is shown");
}

static const struct Step *stepsForCall(int call)
{
    static struct Step first[] = {
        {StepWaitForWindow, 0, NULL, NULL},    {StepCheck, 0, NULL, hostIsDisabled},
        {StepPressKey, VK_RETURN, NULL, NULL}, /* 查詢 is the default button */
        {StepCopyBoxText, 0, NULL, NULL},      {StepPressKeyInBox, VK_RETURN, NULL, NULL},
        {StepPressKey, VK_F5, NULL, NULL}, /* and again: the window still works */
        {StepCopyBoxText, 0, NULL, NULL},      {StepPressKeyInBox, VK_ESCAPE, NULL, NULL},
        {StepPressKey, VK_ESCAPE, NULL, NULL}, {StepDone, 0, NULL, NULL},
    };
    static const struct Step second[] = {
        {StepWaitForWindow, 0, NULL, NULL},
        {StepCheck, 0, NULL, hostIsDisabled},
        {StepCloseWindow, 0, NULL, NULL},
        {StepDone, 0, NULL, NULL},
    };
    first[3].text = first[6].text = g_vendor;
    return call == 0 ? first : second;
}

static LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == 1) {
            int32_t result;
            runScript(stepsForCall(g_calls));
            result = g_showDlg();
            CHECK(result == 0, "call %d returned %ld", g_calls + 1, (long)result);
            CHECK(scriptFinished(), "call %d ended before its script did (step %d)", g_calls + 1, g_step);
            CHECK(IsWindowEnabled(g_host), "the host's window is still disabled after call %d", g_calls + 1);
            CHECK(GetActiveWindow() == g_host, "the host's window is not active after call %d", g_calls + 1);
            printf("call %d returned %ld\n", g_calls + 1, (long)result);
            fflush(stdout);
            if (++g_calls < 2)
                PostMessageW((HWND)lParam, BM_CLICK, 0, 0);
            else
                DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int main(int argc, char **argv)
{
    WNDCLASSW windowClass;
    HWND button;
    MSG message;
    HMODULE library;

    g_vendor = argc > 1 && strcmp(argv[1], "big5") == 0 ? L"\u5ba2\u6236\u7aef.dll" : L"gds32.dll";
    if (argc > 1 && strcmp(argv[1], "big5") != 0 && strcmp(argv[1], "gds32.dll") != 0) {
        fprintf(stderr, "gui-host: unknown vendor library %s\n", argv[1]);
        return 2;
    }
    library = loadVelmora(&g_showDlg);
    if (!library)
        return 2;

    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"VelmoraTestHost";
    windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    RegisterClassW(&windowClass);
    g_host = CreateWindowW(L"VelmoraTestHost", L"Velmora test host", WS_OVERLAPPEDWINDOW, 40, 40, 400, 200, NULL, NULL,
                           windowClass.hInstance, NULL);
    button = CreateWindowW(L"BUTTON", L"Analysis", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120, 30, g_host,
                           (HMENU)1, windowClass.hInstance, NULL);
    ShowWindow(g_host, SW_SHOW);
    SetForegroundWindow(g_host);
    /* The user clicks the button. */
    PostMessageW(button, BM_CLICK, 0, 0);
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CHECK(g_calls == 2, "%d calls made", g_calls);
    printf("gui-host: %d failures\n", g_failures);
    return g_failures ? 1 : 0;
}
