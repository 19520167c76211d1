#include "velmoraib.h"

#include "clientfunctions.h"

/* One pointer per function, null until bound. */
#define TARGET_STDCALL(name, bytes) void *velmoraib_target_##name;
#define TARGET_CDECL(name) void *velmoraib_target_##name;
VELMORA_CLIENT_FUNCTIONS(TARGET_STDCALL, TARGET_CDECL)

/* Each function jumps on to its target with the caller's stack and return
   address as they are, so that the client returns straight to the caller
   and pops what its calling convention says. Unbound, it returns
   isc_unavailable and pops its arguments without looking at them. */
#define THUNK_STDCALL(name, bytes) \
    __asm__(".text\n" \
            ".globl _" #name "@" #bytes "\n" \
            "_" #name "@" #bytes ":\n" \
            "  movl _velmoraib_target_" #name ", %eax\n" \
            "  testl %eax, %eax\n" \
            "  jz 1f\n" \
            "  jmp *%eax\n" \
            "1:\n" \
            "  movl $335544375, %eax\n" \
            "  ret $" #bytes "\n");
#define THUNK_CDECL(name) \
    __asm__(".text\n" \
            ".globl _" #name "\n" \
            "_" #name ":\n" \
            "  movl _velmoraib_target_" #name ", %eax\n" \
            "  testl %eax, %eax\n" \
            "  jz 1f\n" \
            "  jmp *%eax\n" \
            "1:\n" \
            "  movl $335544375, %eax\n" \
            "  ret\n");
VELMORA_CLIENT_FUNCTIONS(THUNK_STDCALL, THUNK_CDECL)

struct Entry
{
    const char *name;
    void **target;
};

#define ENTRY_STDCALL(name, bytes) {#name, &velmoraib_target_##name},
#define ENTRY_CDECL(name) {#name, &velmoraib_target_##name},
static const struct Entry entries[] = {VELMORA_CLIENT_FUNCTIONS(ENTRY_STDCALL, ENTRY_CDECL)};
enum { EntryCount = sizeof entries / sizeof entries[0] };

static HMODULE boundClient;

const char *__cdecl velmoraib_bind(HMODULE client)
{
    void *found[EntryCount];
    int i;
    for (i = 0; i < EntryCount; ++i) {
        found[i] = (void *)GetProcAddress(client, entries[i].name);
        if (!found[i])
            return entries[i].name;
    }
    for (i = 0; i < EntryCount; ++i)
        *entries[i].target = found[i];
    boundClient = client;
    return 0;
}

HMODULE __cdecl velmoraib_client(void)
{
    return boundClient;
}
