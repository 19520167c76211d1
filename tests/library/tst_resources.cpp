#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "showdlg.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThreadPool>
#include <QtTest>

#include <cstdint>

namespace {

int entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

// Every file under `folder` with a digest of its bytes; the database file
// only by name, since Firebird writes its header on every transaction.
QStringList filesUnder(const QString &folder, const QString &except)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString line = path;
        QFile file(path);
        if (path != except && it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            line += QLatin1Char(' ')
                  + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        files << line;
    }
    files.sort();
    return files;
}

// Every row of every table of the ledger, and the list of its tables.
QString ledgerContents(TestLedger &ledger)
{
    QVariant tables, rows;
    if (!ledger.exec({QStringLiteral("SELECT LIST(TRIM(RDB$RELATION_NAME), ',') FROM"
                                     " (SELECT RDB$RELATION_NAME FROM RDB$RELATIONS ORDER BY 1)")},
                     &tables)
        || !ledger.exec(
            {QStringLiteral(
                "SELECT LIST(ACC_SEQ || '|' || COALESCE(ACC_DATE, '<null>') || '|' || COALESCE(ACC_NO, '<null>')"
                " || '|' || COALESCE(R_AMOUNT, '<null>'), ';') FROM (SELECT * FROM ACC_MAST ORDER BY ACC_SEQ)")},
            &rows))
        return ledger.lastOutput();
    return tables.toString() + QLatin1Char('\n') + rows.toString();
}

// Threads of Qt's global pool, which Qt's raster painting draws on (the skinned
// frame's qDrawBorderPixmap, for one); the pool
// keeps at most maxThreadCount() of them and retires idle ones later.
int pooledThreads()
{
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        count += name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)";
    }
    return count;
}

} // namespace

// ShowDlg over and over in one process, and what it leaves behind.
class TestResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fiftyCycles();
    void nothingWritten();

private:
    TestLedger m_ledger;
};

void TestResources::initTestCase()
{
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    QVERIFY(m_ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);"
                                        "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '6101', -2.5);"
                                        "INSERT INTO ACC_MAST VALUES (3, '2024/04/02', '5101', 8);"
                                        "INSERT INTO ACC_MAST VALUES (4, NULL, '5101', 1);")));
    m_ledger.writeConfig();
}

void TestResources::fiftyCycles()
{
    // Under the sanitizer build LeakSanitizer checks the memory at exit;
    // here descriptors and threads must not pile up from cycle to cycle.
    const int cycles = 50;
    int descriptorsAfterFirst = 0, threadsAfterFirst = 0, pooledAfterFirst = 0;
    MessageBoxCatcher boxes;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        QList<double> seen;
        const ModalCall closer = whenModal("TFormVelmora", [&](QWidget *window) {
            auto form = static_cast<TFormVelmora *>(window);
            form->bsSkinEdit1->setText(QStringLiteral("2024"));
            form->bsSkinEdit2->setText(cycle % 2 ? QStringLiteral("04") : QStringLiteral("03"));
            form->bsSkinButton1->click();
            seen = amounts(form->CDS_TMP);
            form->reject();
        });
        QCOMPARE(Velmora::showDialog(), std::int32_t(0));
        QVERIFY(closer.done());
        QCOMPARE(seen, cycle % 2 ? QList<double>({0, 8, 0, 0, 0}) : QList<double>({10, 0, -2.5, 0, 0}));
        QVERIFY(DataModPub == nullptr);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
        if (cycle == 0) {
            descriptorsAfterFirst = entriesIn(QStringLiteral("/proc/self/fd"));
            threadsAfterFirst = entriesIn(QStringLiteral("/proc/self/task"));
            pooledAfterFirst = pooledThreads();
        }
    }
    QCOMPARE(boxes.texts(), QStringList());
    const int descriptors = entriesIn(QStringLiteral("/proc/self/fd"));
    const int threads = entriesIn(QStringLiteral("/proc/self/task"));
    const int pooled = pooledThreads();
    qInfo("%d cycles; descriptors %d after the first, %d at the end; threads %d (%d pooled), %d (%d pooled)", cycles,
          descriptorsAfterFirst, descriptors, threadsAfterFirst, pooledAfterFirst, threads, pooled);
    // Each pooled thread holds one descriptor (its wake-up eventfd).
    QVERIFY2(pooled <= QThreadPool::globalInstance()->maxThreadCount(), "more pooled threads than the pool allows");
    QVERIFY2(threads - pooled <= threadsAfterFirst - pooledAfterFirst + 2, "threads pile up");
    QVERIFY2(descriptors - pooled <= descriptorsAfterFirst - pooledAfterFirst + 2, "file descriptors pile up");
}

void TestResources::nothingWritten()
{
    const QString rowsBefore = ledgerContents(m_ledger);
    QVERIFY2(rowsBefore.contains(QLatin1String("ACC_MAST")) && rowsBefore.contains(QLatin1String("4|<null>|5101|1.00")),
             qPrintable(rowsBefore));
    const QStringList filesBefore = filesUnder(m_ledger.folder(), m_ledger.databasePath());
    QVERIFY(filesBefore.size() >= 4);

    // Queries that match, that match nothing, that fail, and an amount
    // the user typed into the grid.
    MessageBoxCatcher boxes;
    const ModalCall closer = whenModal("TFormVelmora", [&](QWidget *window) {
        auto form = static_cast<TFormVelmora *>(window);
        const QStringList periods = {QStringLiteral("2024/03"), QStringLiteral("2024/04"), QStringLiteral("'; DE/--")};
        for (const QString &period : periods) {
            form->bsSkinEdit1->setText(period.section(QLatin1Char('/'), 0, 0));
            form->bsSkinEdit2->setText(period.section(QLatin1Char('/'), 1, 1));
            form->bsSkinButton1->click();
        }
        form->CDS_TMP->moveTo(0);
        form->CDS_TMP->setData(form->CDS_TMP->index(0, 2), 12345.0);
        // A failing Query: the connection entry now names a missing file.
        m_ledger.writeConfig(m_ledger.folder() + QStringLiteral("/none.fdb"));
        DataModPub->SQLConnection1->close();
        form->bsSkinButton1->click();
        m_ledger.writeConfig();
        form->bsSkinButton1->click();
        form->reject();
    });
    QCOMPARE(Velmora::showDialog(), std::int32_t(0));
    QVERIFY(closer.done());
    QCOMPARE(boxes.texts().size(), 1);

    QCOMPARE(ledgerContents(m_ledger), rowsBefore);
    QCOMPARE(filesUnder(m_ledger.folder(), m_ledger.databasePath()), filesBefore);
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
