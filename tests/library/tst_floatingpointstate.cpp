#include "frmvelmora.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "showdlg.h"
#include "testledger.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cfenv>
#include <cstdint>

#if !defined(__i386__) && !defined(__x86_64__)
#error "this test reads the x87 control word and MXCSR"
#endif

namespace {

struct FpRegisters
{
    std::uint16_t x87 = 0;
    std::uint32_t mxcsr = 0;
    bool operator==(const FpRegisters &other) const { return x87 == other.x87 && mxcsr == other.mxcsr; }
};

FpRegisters fpRegisters()
{
    FpRegisters r;
    asm volatile("fnstcw %0" : "=m"(r.x87));
    asm volatile("stmxcsr %0" : "=m"(r.mxcsr));
    return r;
}

char *toString(const FpRegisters &r)
{
    return QTest::toString(
        QStringLiteral("x87 %1, MXCSR %2").arg(r.x87, 4, 16, QLatin1Char('0')).arg(r.mxcsr, 4, 16, QLatin1Char('0')));
}

// The host's floating-point settings for one test, and Qt Test's own
// (everything masked) again afterwards, however the test ends.
class HostFloatingPoint
{
public:
    HostFloatingPoint(int unmasked, int rounding)
    {
        std::fesetenv(FE_DFL_ENV);
        std::fesetround(rounding);
        feenableexcept(unmasked);
    }
    ~HostFloatingPoint() { std::fesetenv(FE_DFL_ENV); }
};

} // namespace

// A host may run with floating-point exceptions unmasked (an Object Pascal
// program does); ShowDlg runs with them masked and gives the host back
// exactly its own settings.
class TestFloatingPointState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostStateSurvivesTheCall_data();
    void hostStateSurvivesTheCall();

private:
    TestLedger m_ledger;
};

void TestFloatingPointState::initTestCase()
{
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    QVERIFY(m_ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/01', '4101', 10.25);")));
    m_ledger.writeConfig();
}

void TestFloatingPointState::hostStateSurvivesTheCall_data()
{
    QTest::addColumn<int>("unmasked");
    QTest::addColumn<int>("rounding");
    // feenableexcept(these three) gives x87 $0372 and MXCSR $1900: the
    // Object Pascal runtime's $1332 and $1900 as far as the CPU is concerned.
    QTest::newRow("Object Pascal host") << (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) << FE_TONEAREST;
    QTest::newRow("all unmasked, rounding toward zero") << int(FE_ALL_EXCEPT) << FE_TOWARDZERO;
    QTest::newRow("C defaults") << 0 << FE_TONEAREST;
}

void TestFloatingPointState::hostStateSurvivesTheCall()
{
    QFETCH(int, unmasked);
    QFETCH(int, rounding);

    HostFloatingPoint host(unmasked, rounding);
    const FpRegisters before = fpRegisters();
    FpRegisters inside;
    QList<double> amounts;
    const ModalCall inWindow = whenModal("TFormVelmora", [&](QWidget *window) {
        inside = fpRegisters();
        auto form = static_cast<TFormVelmora *>(window);
        form->bsSkinEdit1->setText(QStringLiteral("2024"));
        form->bsSkinEdit2->setText(QStringLiteral("03"));
        form->bsSkinButton1->click();
        amounts << form->CDS_TMP->data(form->CDS_TMP->index(0, 2), Qt::EditRole).toDouble();
        // Code in the window leaves a masked x87 exception pending and
        // changes the rounding: neither may reach the host.
        volatile long double zero = 0;
        volatile long double infinite = 1.0L / zero;
        (void)infinite;
        std::fesetround(FE_UPWARD);
        window->close();
    });
    QCOMPARE(Velmora::showDialog(), std::int32_t(0));
    const FpRegisters after = fpRegisters();
    QVERIFY(inWindow.done());
    // With the division's flag still pending and division by zero unmasked,
    // this would trap.
    volatile long double check = 3.0L;
    check = check * 2.0L;
    QCOMPARE(double(check), 6.0);

    QCOMPARE(amounts, QList<double>{10.25});
    QCOMPARE(inside.x87 & 0x3F, 0x3F);
    QCOMPARE(inside.mxcsr & 0x1F80u, 0x1F80u);
    QCOMPARE(after, before);
    QCOMPARE(fegetexcept(), unmasked);
    QCOMPARE(std::fegetround(), rounding);
}

QTEST_MAIN(TestFloatingPointState)
#include "tst_floatingpointstate.moc"
