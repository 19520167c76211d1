/* A client library's stand-in: its exports, in its .def file, are passed on
   to fbclient.dll. The call below imports fbclient.dll, so that the loader
   loads it with the stand-in from the same search path, where the
   forwarded exports are then found. */
long __stdcall isc_sqlcode(const long *status);

long __stdcall velmora_standin_sqlcode(const long *status)
{
    return isc_sqlcode(status);
}
