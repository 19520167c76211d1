/* A host with no Qt of its own: loads the Velmora library, calls ShowDlg
 * and prints what it returned. Usage: velmora-host [LIBRARY] [CALLS] */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
typedef int32_t(__stdcall *ShowDlgFn)(void);
#else
#include <dlfcn.h>
typedef int32_t (*ShowDlgFn)(void);
#endif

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
    if (!slash || (backslash && backslash > slash))
        slash = backslash;
#endif
    if (slash)
        snprintf(path, size, "%.*s/%s", (int)(slash - self), self, name);
    else
        snprintf(path, size, "./%s", name);
}

int main(int argc, char **argv)
{
    char path[4096];
    int calls = 1;
    if (argc > 1 && argv[1][0] != '\0')
        snprintf(path, sizeof path, "%s", argv[1]);
    else
        defaultLibrary(path, sizeof path, argv[0]);
    if (argc > 2)
        calls = atoi(argv[2]);
    if (calls < 1)
        calls = 1;

#ifdef _WIN32
    HMODULE library = LoadLibraryA(path);
    if (!library) {
        fprintf(stderr, "velmora-host: cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
        return 2;
    }
    ShowDlgFn showDlg = (ShowDlgFn)(void (*)(void))GetProcAddress(library, "ShowDlg");
#else
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "velmora-host: cannot load %s: %s\n", path, dlerror());
        return 2;
    }
    ShowDlgFn showDlg;
    *(void **)&showDlg = dlsym(library, "ShowDlg");
#endif
    if (!showDlg) {
        fprintf(stderr, "velmora-host: %s does not export ShowDlg\n", path);
        return 3;
    }
    for (int i = 0; i < calls; ++i) {
        int32_t result = showDlg();
        printf("ShowDlg returned %ld\n", (long)result);
        fflush(stdout);
    }
    return 0;
}
