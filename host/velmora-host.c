/* A host with no Qt of its own: loads the Velmora library, calls ShowDlg
 * and prints what it returned.
 * Usage: velmora-host [--reload] [--worker-first] [LIBRARY] [CALLS]
 *   --reload        load the library before each call and free it after, as
 *                   a host that loads it per menu command would; says after
 *                   each free whether the library is still loaded
 *   --worker-first  make the first call from a worker thread (it is refused) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
/* The convention must match the library's: under 32-bit __stdcall the callee pops the stack. */
typedef int32_t(__stdcall *ShowDlgFn)(void);
typedef HMODULE Library;
#else
#include <dlfcn.h>
#include <pthread.h>
typedef int32_t (*ShowDlgFn)(void);
typedef void *Library;
#endif

/* Looks beside the executable: the directory part of `self` is kept up to its last separator, so
   "build/velmora-host" gives "build/libVelmora.so" off Windows. A bare name has no separator and
   gives the current directory. */
static void defaultLibrary(char *path, size_t size, const char *self)
{
#ifdef _WIN32
    const char *name = "Velmora.dll";
#else
    const char *name = "libVelmora.so";
#endif
    const char *slash = strrchr(self, '/');
#ifdef _WIN32
    const char *backslash = strrchr(self, '\\');
    /* Either separator may occur in a Windows path, and the later one ends the directory: with
       "C:/tools\host.exe" the backslash wins. */
    if (!slash || (backslash && backslash > slash))
        slash = backslash;
#endif
    if (slash)
        snprintf(path, size, "%.*s/%s", (int)(slash - self), self, name);
    else
        snprintf(path, size, "./%s", name);
}

/* Loads the library and finds ShowDlg; prints why not and returns the exit code. */
static int load(const char *path, Library *library, ShowDlgFn *showDlg)
{
#ifdef _WIN32
    *library = LoadLibraryA(path);
    if (!*library) {
        fprintf(stderr, "velmora-host: cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
        return 2;
    }
    *showDlg = (ShowDlgFn)(void (*)(void))GetProcAddress(*library, "ShowDlg");
#else
    *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!*library) {
        fprintf(stderr, "velmora-host: cannot load %s: %s\n", path, dlerror());
        return 2;
    }
    *(void **)showDlg = dlsym(*library, "ShowDlg");
#endif
    if (!*showDlg) {
        fprintf(stderr, "velmora-host: %s does not export ShowDlg\n", path);
        return 3;
    }
    return 0;
}

/* Drops the reference that load() took, then asks the loader whether the library is still
   resident. The caller's handle and ShowDlg pointer must be renewed by load() before further use. */
static void freeLibrary(Library library, const char *path)
{
    int stillLoaded;
#ifdef _WIN32
    FreeLibrary(library);
    stillLoaded = GetModuleHandleA(path) != NULL;
#else
    void *again;
    dlclose(library);
    /* RTLD_NOLOAD finds the library only if it is still resident, but success takes a new
       reference, which has to be given back or this check would itself keep the library loaded. */
    again = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    stillLoaded = again != NULL;
    if (again)
        dlclose(again);
#endif
    printf("library freed, still loaded: %s\n", stillLoaded ? "yes" : "no");
    fflush(stdout);
}

/* These carry the function into workerCall and the result out; callFromWorker waits for the thread
   before reading, so no lock is needed. */
static ShowDlgFn g_workerShowDlg;
static int32_t g_workerResult;

#ifdef _WIN32
static DWORD WINAPI workerCall(LPVOID unused)
{
    (void)unused;
    g_workerResult = g_workerShowDlg();
    return 0;
}
#else
static void *workerCall(void *unused)
{
    (void)unused;
    g_workerResult = g_workerShowDlg();
    return NULL;
}
#endif

static int32_t callFromWorker(ShowDlgFn showDlg)
{
    g_workerShowDlg = showDlg;
    /* ShowDlg returns -1 or 0, so a printed 42 means that the thread was never created. */
    g_workerResult = 42;
#ifdef _WIN32
    HANDLE thread = CreateThread(NULL, 0, workerCall, NULL, 0, NULL);
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
#else
    pthread_t thread;
    if (pthread_create(&thread, NULL, workerCall, NULL) == 0)
        pthread_join(thread, NULL);
#endif
    return g_workerResult;
}

int main(int argc, char **argv)
{
    char path[4096];
    int calls = 1, reload = 0, workerFirst = 0, arg = 1, code, i;
    Library library;
    ShowDlgFn showDlg;

    for (; arg < argc && strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (strcmp(argv[arg], "--reload") == 0) {
            reload = 1;
        } else if (strcmp(argv[arg], "--worker-first") == 0) {
            workerFirst = 1;
        } else {
            fprintf(stderr, "velmora-host: unknown option %s\n", argv[arg]);
            return 1;
        }
    }
    /* An empty LIBRARY also selects the default, so CALLS can be given without a path:
       velmora-host "" 3. */
    if (arg < argc && argv[arg][0] != '\0')
        snprintf(path, sizeof path, "%s", argv[arg]);
    else
        defaultLibrary(path, sizeof path, argv[0]);
    if (arg + 1 < argc)
        calls = atoi(argv[arg + 1]);
    /* atoi gives 0 for text that is no number, so "abc" makes one call, as do 0 and -2. */
    if (calls < 1)
        calls = 1;

    if ((code = load(path, &library, &showDlg)) != 0)
        return code;
    if (workerFirst) {
        printf("ShowDlg from a worker thread returned %ld\n", (long)callFromWorker(showDlg));
        fflush(stdout);
    }
    for (i = 0; i < calls; ++i) {
        int32_t result;
        /* The first pass uses the library loaded before the loop; later ones load afresh because
           freeLibrary ended the previous pass. */
        if (reload && i > 0 && (code = load(path, &library, &showDlg)) != 0)
            return code;
        result = showDlg();
        printf("ShowDlg returned %ld\n", (long)result);
        fflush(stdout);
        if (reload)
            freeLibrary(library, path);
    }
    return 0;
}
