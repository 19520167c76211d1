#pragma once

// Whether the caller runs on the process's main thread, the one that ran
// main() (on Windows: the process's first thread). A host without Qt must
// make its first ShowDlg call there: the application object is made on the
// thread of that call, and Qt's windows live on it for the rest of the
// process.
bool isProcessMainThread();
