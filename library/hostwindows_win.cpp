#include "hostwindows.h"

#ifdef Q_OS_WIN

#include <QWidget>

#include <windows.h>

namespace {

BOOL CALLBACK disableHostWindow(HWND window, LPARAM param)
{
    // Only what the user can reach now, and none of Qt's own windows.
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) || QWidget::find(WId(window)))
        return TRUE;
    EnableWindow(window, FALSE);
    reinterpret_cast<std::vector<void *> *>(param)->push_back(window);
    return TRUE;
}

} // namespace

HostWindowsBlocker::HostWindowsBlocker()
    : m_active(GetActiveWindow())
{
    EnumThreadWindows(GetCurrentThreadId(), disableHostWindow, reinterpret_cast<LPARAM>(&m_disabled));
}

HostWindowsBlocker::~HostWindowsBlocker()
{
    for (auto it = m_disabled.rbegin(); it != m_disabled.rend(); ++it) {
        if (IsWindow(static_cast<HWND>(*it)))
            EnableWindow(static_cast<HWND>(*it), TRUE);
    }
    // Otherwise Windows activates some other program's window when ours goes.
    if (m_active && IsWindow(static_cast<HWND>(m_active)))
        SetActiveWindow(static_cast<HWND>(m_active));
}

#endif
