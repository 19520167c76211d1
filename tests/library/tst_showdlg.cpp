#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "showdlg.h"
#include "sqlconnection.h"
#include "testledger.h"

#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSqlDatabase>
#include <QtTest>

#include <cstdint>

class TestShowDlg : public QObject
{
    Q_OBJECT
private slots:
    void closedAtOnce();
    void eachCallStartsAfresh();
    void okResultIsAllBitsSet();
    void exportedFromTheLibrary();
    void hostProgram_data();
    void hostProgram();
};

void TestShowDlg::closedAtOnce()
{
    // No configuration files at all: closing without a Query reads none.
    TestLedger nothing;
    nothing.useConfig();
    MessageBoxCatcher boxes;
    bool sawModule = false;
    bool sawShown = false;
    whenModal("TFormVelmora", [&](QWidget *window) {
        sawShown = window->isVisible() && window->objectName() == QLatin1String("FormVelmora");
        sawModule = DataModPub && !DataModPub->SQLConnection1->isConnected()
            && DataModPub->objectName() == QLatin1String("DataModPub");
        window->close();
    });
    const std::int32_t result = Velmora::showDialog();
    QCOMPARE(result, std::int32_t(0));
    QVERIFY(sawShown);
    QVERIFY(sawModule);
    QVERIFY(DataModPub == nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    QCOMPARE(boxes.texts(), QStringList());
}

void TestShowDlg::eachCallStartsAfresh()
{
    TestLedger ledger;
    QVERIFY(ledger.create());
    QVERIFY(ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);")));
    ledger.writeConfig();

    QList<double> firstAmounts;
    QList<double> secondAmounts;
    int opens = 0;
    auto queryAndClose = [&](QList<double> *seen) {
        whenModal("TFormVelmora", [&, seen](QWidget *window) {
            auto form = static_cast<TFormVelmora *>(window);
            for (int row = 0; row < form->CDS_TMP->rowCount(); ++row)
                *seen << form->CDS_TMP->data(form->CDS_TMP->index(row, 2), Qt::EditRole).toDouble();
            form->bsSkinEdit1->setText(QStringLiteral("2024"));
            form->bsSkinEdit2->setText(QStringLiteral("03"));
            form->bsSkinButton1->click();
            opens += DataModPub->SQLConnection1->openCount();
            form->reject();
        });
        return Velmora::showDialog();
    };
    QCOMPARE(queryAndClose(&firstAmounts), std::int32_t(0));
    QCOMPARE(queryAndClose(&secondAmounts), std::int32_t(0));
    // The second window starts with zero amounts, not the first one's 10,
    // and opened its own connection.
    QCOMPARE(firstAmounts, QList<double>({0, 0, 0, 0, 0}));
    QCOMPARE(secondAmounts, QList<double>({0, 0, 0, 0, 0}));
    QCOMPARE(opens, 2);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
}

void TestShowDlg::okResultIsAllBitsSet()
{
    whenModal("TFormVelmora", [](QWidget *window) { static_cast<QDialog *>(window)->accept(); });
    QCOMPARE(Velmora::showDialog(), std::int32_t(-1));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestShowDlg::exportedFromTheLibrary()
{
    QLibrary library(QStringLiteral(VELMORA_LIBRARY));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    using ShowDlgFn = std::int32_t (*)();
    auto showDlg = reinterpret_cast<ShowDlgFn>(library.resolve("ShowDlg"));
    QVERIFY(showDlg);
    for (int call = 0; call < 2; ++call) {
        whenModal("TFormVelmora", [](QWidget *window) { window->close(); });
        QCOMPARE(showDlg(), std::int32_t(0));
    }
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestShowDlg::hostProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("missing library") << QStringList{QStringLiteral("/nonexistent/libVelmora.so")} << 2
                                     << "cannot load /nonexistent/libVelmora.so";
    QTest::newRow("library without ShowDlg") << QStringList{QStringLiteral("libz.so.1")} << 3
                                             << "does not export ShowDlg";
    // Without a display the library says so and ShowDlg returns 0.
    QTest::newRow("no display") << QStringList() << 0 << "no display";
}

void TestShowDlg::hostProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(QStringLiteral(VELMORA_HOST), arguments);
    QVERIFY(host.waitForFinished(30000));
    const QString text = QString::fromLocal8Bit(host.readAll());
    QCOMPARE(host.exitCode(), exitCode);
    QVERIFY2(text.contains(output), qPrintable(text));
    if (exitCode == 0)
        QVERIFY2(text.contains(QStringLiteral("ShowDlg returned 0")), qPrintable(text));
}

QTEST_MAIN(TestShowDlg)
#include "tst_showdlg.moc"
