#include "frndatamod.h"

#include "databasethread.h"
#include "datamodules.h"
#include "sqlconnection.h"

TDataModPub *DataModPub = nullptr;

TDataModPub::TDataModPub(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DataModPub"));

    SQLConnection1 = new SqlConnection(this);
    SQLConnection1->setObjectName(QStringLiteral("SQLConnection1"));
    SQLConnection1->setConnectionName(QStringLiteral("Quandor"));
    SQLConnection1->setLoadParamsOnConnect(true);
    // The driver's library, entry and client library are read from the
    // driver's section of dbxdrivers.ini when the connection opens.
    SQLConnection1->setDriverName(QStringLiteral("Interbase"));
    // Held until the first connect, which replaces them with the entry
    // "Quandor" of dbxconnections.ini. Database and Password have no
    // built-in value: they come from that entry.
    SQLConnection1->setParams({
        {QStringLiteral("DriverName"), QStringLiteral("Interbase")},
        {QStringLiteral("Database"), QString()},
        {QStringLiteral("RoleName"), QStringLiteral("RoleName")},
        {QStringLiteral("User_Name"), QStringLiteral("sysdba")},
        {QStringLiteral("Password"), QString()},
        {QStringLiteral("ServerCharSet"), QString()},
        {QStringLiteral("SQLDialect"), QStringLiteral("3")},
        {QStringLiteral("BlobSize"), QStringLiteral("200")},
        {QStringLiteral("CommitRetain"), QStringLiteral("False")},
        {QStringLiteral("WaitOnLocks"), QStringLiteral("True")},
        {QStringLiteral("ErrorResourceFile"), QString()},
        {QStringLiteral("LocaleCode"), QStringLiteral("0000")},
        {QStringLiteral("Interbase TransIsolation"), QStringLiteral("ReadCommited")},
        {QStringLiteral("Trim Char"), QStringLiteral("False")},
    });

    DatabaseThread1 = new DatabaseThread(SQLConnection1, this);
    DatabaseThread1->setObjectName(QStringLiteral("DatabaseThread1"));

    DataModules::add(this);
}

TDataModPub::~TDataModPub()
{
    DataModules::remove(this);
    // The thread closes the connection and deletes it, or leaves both to
    // an attempt that was given up and has not returned yet.
    delete DatabaseThread1;
}
