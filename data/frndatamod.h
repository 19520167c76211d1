#pragma once

#include <QObject>

class DatabaseThread;
class SqlConnection;

// The data module "DataModPub": it holds the one database connection,
// SQLConnection1, which the window's data set finds by name, and the
// thread its statements run on. Creating it reads no file, contacts
// nothing and starts no thread; the connection opens on first use.
class TDataModPub : public QObject
{
    Q_OBJECT
public:
    explicit TDataModPub(QObject *parent = nullptr);
    ~TDataModPub() override;

    SqlConnection *SQLConnection1 = nullptr;
    DatabaseThread *DatabaseThread1 = nullptr;
};

// The data module of the ShowDlg call under way, or null outside one.
extern TDataModPub *DataModPub;
