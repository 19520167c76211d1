#pragma once

#include <QString>

// The Firebird or InterBase client library that the driver configuration's
// VendorLib names, loaded once for the process and shared by Qt's InterBase
// driver and the direct calls of FirebirdClient.
//
// On Windows it is found the way Windows finds a DLL for the host: a module
// of that name the host has loaded already (a dbExpress host has its client
// loaded), else LoadLibrary's search order from the host's folder. Qt's
// driver reaches it through velmoraib.dll, bound to it here before any
// connection opens. On Linux the driver links the Firebird client itself;
// the Windows names gds32.dll and fbclient.dll mean that client.
class VendorLibrary
{
public:
    // Loads the library named, or finds it loaded; on Windows binds the
    // driver to it. False, with *error saying why, when it cannot be loaded
    // or lacks a function the driver calls.
    static bool load(const QString &name, QString *error);

    // A function of the client the driver uses, or null when that client
    // lacks it or is not known yet. On Linux, without a VendorLib loaded
    // (a connection opened on QIBASE directly), the driver's client.
    static void *resolve(const char *function);

    // The loaded client's module (HMODULE, dlopen handle), for telling two
    // clients apart; null before one is loaded.
    static void *module();
};
