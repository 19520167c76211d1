/*
 * Checks that ValueAxisTicks::fit() gives round ticks for ordinary amounts and finite ones for
 * ranges near the limits of a double. Each test has a _data() function whose rows supply the
 * ranges. The second test also passes its range to apply() and compares the resulting QValueAxis
 * with what fit() returned, so the two must agree.
 */
#include "valueaxisticks.h"

#include <QtTest>

#include <cmath>
#include <limits>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// In Qt 5 the chart classes live in a namespace of their own; QValueAxis below is named without
// it.
QT_CHARTS_USE_NAMESPACE
#endif

namespace {

const double Largest = std::numeric_limits<double>::max();

} // namespace

class TestAxisExtremes : public QObject
{
    Q_OBJECT
private slots:
    void roundTicksForLedgerAmounts_data();
    void roundTicksForLedgerAmounts();
    void finiteRangeForAnyDouble_data();
    void finiteRangeForAnyDouble();
};

void TestAxisExtremes::roundTicksForLedgerAmounts_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("tickLow");
    QTest::addColumn<double>("tickHigh");
    QTest::addColumn<double>("step");
    // An empty range still needs an axis with some length, so 0 to 1 is expected; the infinite
    // range at the end expects the same.
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("a month's revenue") << 0.0 << 1234567.89 << 0.0 << 1500000.0 << 500000.0;
    QTest::newRow("a refund") << -250.5 << 0.0 << -300.0 << 0.0 << 100.0;
    QTest::newRow("whole steps for tiny sums") << 0.0 << 0.3 << 0.0 << 1.0 << 1.0;
    QTest::newRow("NUMERIC(18,2) both ways")
        << -92233720368547758.08 << 92233720368547758.07 << -1.5e17 << 1.5e17 << 5e16;
    QTest::newRow("not finite") << 0.0 << std::numeric_limits<double>::infinity() << 0.0 << 1.0 << 1.0;
}

void TestAxisExtremes::roundTicksForLedgerAmounts()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, tickLow);
    QFETCH(double, tickHigh);
    QFETCH(double, step);
    const ValueAxisTicks::Ticks ticks = ValueAxisTicks::fit(low, high);
    QCOMPARE(ticks.low, tickLow);
    QCOMPARE(ticks.high, tickHigh);
    QCOMPARE(ticks.step, step);
}

void TestAxisExtremes::finiteRangeForAnyDouble_data()
{
    // A double ends near 1.8e308. From -1e308 to 1e308 the span would be 2e308, which overflows,
    // as it does for the largest double both ways; the check that the ticks enclose the range is
    // skipped for those two rows.
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Before, the first of these never returned and the next two gave an
    // infinite end.
    QTest::newRow("-1e308 .. 1e308") << -1e308 << 1e308;
    QTest::newRow("-1.7e308 alone") << -1.7e308 << 0.0;
    QTest::newRow("1.7e308 alone") << 0.0 << 1.7e308;
    QTest::newRow("the largest double both ways") << -Largest << Largest;
    QTest::newRow("the largest double and a little") << -5.0 << Largest;
    QTest::newRow("1e300") << 0.0 << 1e300;
    QTest::newRow("1e308 alone") << 0.0 << 1e308;
}

void TestAxisExtremes::finiteRangeForAnyDouble()
{
    QFETCH(double, low);
    QFETCH(double, high);
    const ValueAxisTicks::Ticks ticks = ValueAxisTicks::fit(low, high);
    QVERIFY2(std::isfinite(ticks.low) && std::isfinite(ticks.high) && std::isfinite(ticks.high - ticks.low),
             qPrintable(QStringLiteral("%1 .. %2").arg(ticks.low).arg(ticks.high)));
    QVERIFY(ticks.low <= 0 && ticks.high >= 0 && ticks.low < ticks.high);
    QVERIFY(ticks.step > 0 && std::isfinite(ticks.step));
    // Two ticks at least, because the tick formula below divides by count() - 1.
    QVERIFY2(ticks.count() >= 2 && ticks.count() <= 12, qPrintable(QString::number(ticks.count())));
    // Qt Charts puts tick i at low + i * span / (ticks - 1).
    QVERIFY(std::isfinite((ticks.high - ticks.low) * (ticks.count() - 1)));
    // A span a double can hold is held whole.
    if (std::isfinite(high - low))
        QVERIFY(ticks.low <= low && ticks.high >= high);
    // Qt Charts takes the range as it is.
    QValueAxis axis;
    // apply() gets the raw range, not the ticks, and has to arrive at the same ones by itself.
    ValueAxisTicks::apply(&axis, {low, high});
    QCOMPARE(axis.min(), ticks.low);
    QCOMPARE(axis.max(), ticks.high);
    QCOMPARE(axis.tickCount(), ticks.count());
    QCOMPARE(axis.labelFormat(), QStringLiteral("%.4g"));
    // Both ends and every tick between are labelled with a number.
    for (int i = 0; i < ticks.count(); ++i)
        QVERIFY(std::isfinite(ticks.low + i * (ticks.high - ticks.low) / (ticks.count() - 1)));
}

QTEST_MAIN(TestAxisExtremes)
#include "tst_axisextremes.moc"
