/* What the Windows test hosts share: loading Velmora.dll the way a host
 * program does, and a script run by a thread timer (SetTimer(NULL, ...))
 * inside the window's modal loop that finds the window, presses keys in it
 * and checks what the host sees. Every wait is bounded. */
#pragma once

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

typedef int32_t(__stdcall *ShowDlgFn)(void);

static const wchar_t OurCaption[] = L"\u6708\u71df\u6536\u8cbb\u7528\u5206\u6790\u5716"; /* 月營收費用分析圖 */

static int g_failures;

#define CHECK(cond, ...) \
    do { \
        if (!(cond)) { \
            fprintf(stderr, "FAIL %s:%d: %s: ", __FILE__, __LINE__, #cond); \
            fprintf(stderr, __VA_ARGS__); \
            fputc('\n', stderr); \
            fflush(stderr); \
            ++g_failures; \
        } \
    } while (0)

/* Velmora.dll beside the program; its Qt DLLs are found beside it too. */
static HMODULE loadVelmora(ShowDlgFn *showDlg)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    char *slash = strrchr(path, '\\');
    if (n == 0 || !slash)
        return NULL;
    strcpy(slash + 1, "Velmora.dll");
    HMODULE library = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    CHECK(library != NULL, "cannot load %s (error %lu)", path, (unsigned long)GetLastError());
    *showDlg = library ? (ShowDlgFn)(void (*)(void))GetProcAddress(library, "ShowDlg") : NULL;
    CHECK(*showDlg != NULL, "no ShowDlg in %s", path);
    return *showDlg ? library : NULL;
}

/* Visible top-level windows of this process titled with our caption. */
struct CaptionSearch
{
    HWND except;
    HWND found;
};

static BOOL CALLBACK matchCaption(HWND window, LPARAM param)
{
    struct CaptionSearch *search = (struct CaptionSearch *)param;
    DWORD pid = 0;
    wchar_t title[64];
    GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || window == search->except || !IsWindowVisible(window))
        return TRUE;
    if (GetWindowTextW(window, title, 64) > 0 && wcscmp(title, OurCaption) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

static HWND findCaptionWindow(HWND except)
{
    struct CaptionSearch search = {except, NULL};
    EnumWindows(matchCaption, (LPARAM)&search);
    return search.found;
}

static void pressKey(WORD key, int withControl)
{
    INPUT input[4];
    int n = 0;
    memset(input, 0, sizeof input);
    if (withControl) {
        input[n].type = INPUT_KEYBOARD;
        input[n++].ki.wVk = VK_CONTROL;
    }
    input[n].type = INPUT_KEYBOARD;
    input[n++].ki.wVk = key;
    input[n].type = INPUT_KEYBOARD;
    input[n].ki.wVk = key;
    input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    if (withControl) {
        input[n].type = INPUT_KEYBOARD;
        input[n].ki.wVk = VK_CONTROL;
        input[n++].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    SendInput(n, input, sizeof(INPUT));
}

/* The clipboard's text, or an empty string. */
static void clipboardText(wchar_t *text, size_t size)
{
    text[0] = 0;
    if (!OpenClipboard(NULL))
        return;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *locked = data ? (const wchar_t *)GlobalLock(data) : NULL;
    if (locked) {
        wcsncpy(text, locked, size - 1);
        text[size - 1] = 0;
        GlobalUnlock(data);
    }
    CloseClipboard();
}

/* --- the script ---------------------------------------------------------------------
 * A host sets g_steps and calls runScript() before ShowDlg; the timer then
 * works through the steps, one per tick once its condition holds. A step
 * that does not come about within 20 s fails the host and closes the window. */
enum StepKind {
    StepWaitForWindow, /* our window is shown (and active) */
    StepPressKey,      /* a key (`key`, a virtual key) in the active window */
    StepCopyBoxText,   /* a message box of ours is shown: Ctrl+C in it, check the text holds `text` */
    StepPressKeyInBox, /* a key in the message box, then wait until it is gone */
    StepCloseWindow,   /* WM_CLOSE to our window */
    StepCheck,         /* call `check` with our window */
    StepDone
};

struct Step
{
    enum StepKind kind;
    WORD key;
    const wchar_t *text;
    void (*check)(HWND ours);
};

static const struct Step *g_steps;
static int g_step;
static DWORD g_stepStarted;
static HWND g_ours;
static UINT_PTR g_timer;
static int g_stepDone;

static void nextStep(void)
{
    ++g_step;
    g_stepDone = 0;
    g_stepStarted = GetTickCount();
}

static void CALLBACK scriptTick(HWND unused, UINT message, UINT_PTR id, DWORD time)
{
    (void)unused, (void)message, (void)id, (void)time;
    const struct Step *step = &g_steps[g_step];
    if (step->kind == StepDone) {
        KillTimer(NULL, g_timer);
        g_timer = 0;
        return;
    }
    if (GetTickCount() - g_stepStarted > 20000) {
        CHECK(0, "step %d (kind %d) did not come about in 20 s", g_step, (int)step->kind);
        HWND window;
        while ((window = findCaptionWindow(NULL)) != NULL && GetTickCount() - g_stepStarted < 25000) {
            PostMessageW(window, WM_CLOSE, 0, 0);
            Sleep(100);
        }
        KillTimer(NULL, g_timer);
        g_timer = 0;
        return;
    }
    switch (step->kind) {
    case StepWaitForWindow:
        g_ours = findCaptionWindow(NULL);
        if (g_ours && GetForegroundWindow() == g_ours)
            nextStep();
        break;
    case StepPressKey:
        pressKey(step->key, 0);
        nextStep();
        break;
    case StepCopyBoxText: {
        HWND box = findCaptionWindow(g_ours);
        wchar_t text[2048];
        if (!box || GetForegroundWindow() != box)
            break;
        if (!g_stepDone) {
            OpenClipboard(NULL);
            EmptyClipboard();
            CloseClipboard();
            pressKey('C', 1);
            g_stepDone = 1;
            break;
        }
        clipboardText(text, 2048);
        if (text[0]) {
            CHECK(wcsstr(text, step->text) != NULL, "the message box says: %ls", text);
            nextStep();
        }
        break;
    }
    case StepPressKeyInBox: {
        HWND box = findCaptionWindow(g_ours);
        if (!g_stepDone && box) {
            pressKey(step->key, 0);
            g_stepDone = 1;
        } else if (g_stepDone && !box) {
            nextStep();
        }
        break;
    }
    case StepCloseWindow:
        PostMessageW(g_ours, WM_CLOSE, 0, 0);
        nextStep();
        break;
    case StepCheck:
        step->check(g_ours);
        nextStep();
        break;
    case StepDone:
        break;
    }
}

static void runScript(const struct Step *steps)
{
    g_steps = steps;
    g_step = 0;
    g_stepDone = 0;
    g_stepStarted = GetTickCount();
    g_ours = NULL;
    g_timer = SetTimer(NULL, 0, 100, scriptTick);
}

static int scriptFinished(void)
{
    return g_steps[g_step].kind == StepDone;
}
