#pragma once

/* velmoraib.dll: the client library functions Qt's InterBase driver calls,
   each passing the call on to the same function of the client library the
   configuration names. The driver is linked against this DLL instead of a
   client of a fixed name, so that the client is the one VendorLib names,
   loaded the way the host's own DLLs are. It imports no client itself. */

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Points every function at the one of the same name in client. All or
   nothing: when client lacks one, nothing changes and the name it lacks is
   returned; null once bound. Not for a second client while the driver has
   anything open on the first. */
const char *__cdecl velmoraib_bind(HMODULE client);

/* The client bound last, or null. */
HMODULE __cdecl velmoraib_client(void);

#ifdef __cplusplus
}
#endif
