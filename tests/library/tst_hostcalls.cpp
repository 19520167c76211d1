/*
 * Calls Velmora::showDialog when a host should not, from another thread or while its window is
 * already open, and checks that the call returns 0 and disturbs nothing. whenModal registers a
 * callback before showDialog blocks; the callback runs while the window is open, makes the second
 * call and records the state before and after it in local variables. The comparisons follow once
 * the outer showDialog has returned.
 */
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "showdlg.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTimer>
#include <QtCharts/QPieSeries>
#include <QtTest>

#include <cstdint>
#include <thread>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

namespace {

// Expects the first series of Chart2 to be a pie; for anything else the cast gives null.
int slices(TFormVelmora *form)
{
    return qobject_cast<QPieSeries *>(form->Chart2->chart()->series().value(0))->count();
}

std::int32_t callFromThread()
{
    // 42 is not a result the tests expect, so a 0 shows that the call really returned a value. The
    // join blocks the calling thread meanwhile, so showDialog must refuse without waiting for that
    // thread.
    std::int32_t result = 42;
    std::thread caller([&result] { result = Velmora::showDialog(); });
    caller.join();
    return result;
}

// A proper call after a refused one: it shows its window, which is closed.
bool nextCallShowsItsWindow()
{
    // A refused call returns 0 as well, so the result alone proves nothing; done() tells whether a
    // window was shown. It has to be read after showDialog returns, which the order of the &&
    // ensures.
    const ModalCall closer = whenModal("TFormVelmora", [](QWidget *window) { window->close(); });
    return Velmora::showDialog() == 0 && closer.done();
}

} // namespace

// Calls of ShowDlg that a host should not make: they are refused and leave
// the open window as it was.
class TestHostCalls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void callWhileWindowOpen_data();
    void callWhileWindowOpen();
    void callFromAnotherThreadWithNoWindow();

private:
    TestLedger m_ledger;
};

void TestHostCalls::initTestCase()
{
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    QVERIFY(m_ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10);"
                                        "INSERT INTO ACC_MAST VALUES (2, '2024/03/02', '7101', 3);")));
    m_ledger.writeConfig();
}

void TestHostCalls::callWhileWindowOpen_data()
{
    QTest::addColumn<bool>("fromThread");
    QTest::newRow("host timer on the same thread") << false;
    QTest::newRow("another thread") << true;
}

void TestHostCalls::callWhileWindowOpen()
{
    QFETCH(bool, fromThread);

    std::int32_t inner = 42;
    bool sameModule = false, sameConnection = false, stillShown = false;
    QList<double> before, after;
    int slicesBefore = -1, slicesAfter = -1, windowsBefore = -1, windowsAfter = -1;
    QList<double> afterRequery;

    // The checks stay outside this callback: a failing QCOMPARE returns from the function it is
    // in, which here would leave the window open and showDialog waiting.
    const ModalCall closer = whenModal("TFormVelmora", [&](QWidget *window) {
        auto form = static_cast<TFormVelmora *>(window);
        form->bsSkinEdit1->setText(QStringLiteral("2024"));
        form->bsSkinEdit2->setText(QStringLiteral("03"));
        form->bsSkinButton1->click();
        // Pointer and open count are kept to show later that the second call neither replaced the
        // module nor reopened its connection.
        TDataModPub *module = DataModPub;
        const int opens = module->SQLConnection1->openCount();
        before = amounts(form->CDS_TMP);
        slicesBefore = slices(form);
        windowsBefore = QApplication::topLevelWidgets().size();
        // The month is changed without a new query, so the window holds typed text that differs
        // from the data shown. Both must survive the refused call.
        form->bsSkinEdit2->setText(QStringLiteral("04"));

        // Should a second window open after all, close it so that the
        // test fails instead of waiting.
        QTimer::singleShot(2000, form, [form] {
            for (QWidget *other : QApplication::topLevelWidgets()) {
                if (other != form && other->inherits("TFormVelmora"))
                    other->close();
            }
        });
        if (fromThread) {
            inner = callFromThread();
        } else {
            // A host timer fires inside the window's modal loop.
            QEventLoop loop;
            // The timer fires only once loop.exec() runs, so the second call comes from an event
            // handler, and quit() lets the callback continue after it.
            QTimer::singleShot(0, [&] {
                inner = Velmora::showDialog();
                loop.quit();
            });
            loop.exec();
        }

        sameModule = DataModPub == module;
        sameConnection = module->SQLConnection1->isConnected() && module->SQLConnection1->openCount() == opens;
        after = amounts(form->CDS_TMP);
        slicesAfter = slices(form);
        windowsAfter = QApplication::topLevelWidgets().size();
        stillShown = form->isVisible() && form->bsSkinEdit2->text() == QLatin1String("04");
        // And the window goes on working.
        form->bsSkinEdit2->setText(QStringLiteral("03"));
        form->bsSkinButton1->click();
        afterRequery = amounts(form->CDS_TMP);
        form->reject();
    });
    QCOMPARE(Velmora::showDialog(), std::int32_t(0));
    QVERIFY(closer.done());

    QCOMPARE(inner, std::int32_t(0));
    // The 10 of account 4101 lands in the first amount and the 3 of account 7101 in the fourth.
    QCOMPARE(before, QList<double>({10, 0, 0, 3, 0}));
    QCOMPARE(after, before);
    QCOMPARE(slicesBefore, 5);
    QCOMPARE(slicesAfter, 5);
    QCOMPARE(windowsAfter, windowsBefore);
    QVERIFY(sameModule);
    QVERIFY(sameConnection);
    QVERIFY(stillShown);
    QCOMPARE(afterRequery, before);

    // The refusal left nothing behind: the next call shows its window.
    QVERIFY(DataModPub == nullptr);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    QVERIFY(nextCallShowsItsWindow());
}

void TestHostCalls::callFromAnotherThreadWithNoWindow()
{
    QCOMPARE(callFromThread(), std::int32_t(0));
    QVERIFY(DataModPub == nullptr);
    // Holds only if the refused call left no window behind, not even a hidden one.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    // The refused call does not block a right one.
    QVERIFY(nextCallShowsItsWindow());
}

QTEST_MAIN(TestHostCalls)
#include "tst_hostcalls.moc"
