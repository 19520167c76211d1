#pragma once

#include "frmvelmora.h"
#include "frndatamod.h"
#include "privateserver.h"
#include "testledger.h"

#include <QStringList>

#include <memory>

// The server tests' fixture: a private server, the configuration that
// points the connection at it, and a window with its data module. A test
// class derives from it, calls startLedger() in initTestCase(),
// openWindow() in init() and closeWindow() in cleanup().
class ServerWindow
{
protected:
    // Starts m_server and creates m_database on it with `schema`, then
    // runs `rows`; false, with m_server.lastOutput() telling why, if a
    // step fails.
    bool startLedger(const QString &schema, const QString &rows);
    // The window set to 2024/03 over the database at `url` (by default
    // m_database on m_server), as SYSDBA.
    void openWindow(const QString &url = QString());
    void closeWindow();
    // Presses 查詢; the texts of the message boxes the Query showed.
    QStringList query();

    PrivateServer m_server;
    TestLedger m_config;
    QString m_database;
    std::unique_ptr<TFormVelmora> m_form;
    std::unique_ptr<TDataModPub> m_module;
};
