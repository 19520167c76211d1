#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <vector>
#endif

// While alive, the host's own windows on the calling thread are disabled,
// as a modal window of the host's toolkit would leave them, and the window
// that was active gets activation back at the end. Qt's modality covers only
// Qt's windows, and the host's are not. Elsewhere there is nothing to do:
// the host has no windows of its own that Qt could block, and the window is
// application-modal among Qt's.
class HostWindowsBlocker
{
public:
    HostWindowsBlocker();
    ~HostWindowsBlocker();
    HostWindowsBlocker(const HostWindowsBlocker &) = delete;
    HostWindowsBlocker &operator=(const HostWindowsBlocker &) = delete;

#ifdef Q_OS_WIN
private:
    std::vector<void *> m_disabled; // HWNDs, without pulling in windows.h here
    void *m_active = nullptr;
#endif
};

#ifndef Q_OS_WIN
inline HostWindowsBlocker::HostWindowsBlocker() = default;
inline HostWindowsBlocker::~HostWindowsBlocker() = default;
#endif
