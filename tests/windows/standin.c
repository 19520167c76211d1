/* A client library's stand-in: its exports, all passed on to fbclient.dll,
   are in its .def file. */
int velmora_standin;
