#include "mainthread.h"

#if defined(_WIN32)
// windows.h first: tlhelp32.h relies on its types.
#include <windows.h>

#include <tlhelp32.h>
#elif defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

namespace {

// Windows keeps no record of a main thread: the first one created is it.
DWORD firstThreadOfProcess()
{
    const DWORD process = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD first = 0;
    ULONGLONG firstCreated = ~0ULL;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process)
            continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread)
            continue;
        FILETIME created, exited, kernel, user;
        if (GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
            const ULONGLONG when = (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
            if (when < firstCreated) {
                firstCreated = when;
                first = entry.th32ThreadID;
            }
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return first;
}

} // namespace

bool isProcessMainThread()
{
    const DWORD first = firstThreadOfProcess();
    // Should the snapshot fail, the call is not refused for it.
    return first == 0 || first == GetCurrentThreadId();
}

#elif defined(__linux__)

bool isProcessMainThread()
{
    return syscall(SYS_gettid) == getpid();
}

#else

bool isProcessMainThread()
{
    return true;
}

#endif
