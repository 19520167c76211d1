#include "valueaxisticks.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

// The value axis's ticks on their own: no window, no database.
class TestValueAxisTicks : public QObject
{
    Q_OBJECT
private slots:
    void stepsOfOneTwoFive_data();
    void stepsOfOneTwoFive();
    void rangesNoDoubleHolds_data();
    void rangesNoDoubleHolds();
};

void TestValueAxisTicks::stepsOfOneTwoFive_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    // At most five intervals, the smallest step of 1, 2 or 5 times a power
    // of ten that gives them; whole numbers only.
    QTest::newRow("a cent") << 0.0 << 0.01 << 1.0;
    QTest::newRow("5") << 0.0 << 5.0 << 1.0;
    QTest::newRow("6") << 0.0 << 6.0 << 2.0;
    QTest::newRow("10") << 0.0 << 10.0 << 2.0;
    QTest::newRow("just above 10") << 0.0 << 10.01 << 5.0;
    QTest::newRow("12.5") << 0.0 << 12.5 << 5.0;
    QTest::newRow("25") << 0.0 << 25.0 << 5.0;
    QTest::newRow("26") << 0.0 << 26.0 << 10.0;
    QTest::newRow("51") << 0.0 << 51.0 << 20.0;
    QTest::newRow("both signs") << -3.0 << 4.0 << 2.0;
    QTest::newRow("negative only") << -1500.0 << 0.0 << 500.0;
    QTest::newRow("1.5 billion") << 0.0 << 1.5e9 << 5e8;
}

void TestValueAxisTicks::stepsOfOneTwoFive()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    const ValueAxisTicks::Ticks ticks = ValueAxisTicks::fit(low, high);
    QCOMPARE(ticks.step, step);
    // Every bar inside, the ends on the steps, room beyond the longest.
    QVERIFY(ticks.low <= low && ticks.high >= high);
    QCOMPARE(std::fmod(ticks.low, step), 0.0);
    QCOMPARE(std::fmod(ticks.high, step), 0.0);
    QVERIFY(ticks.high - ticks.low <= 7 * step);
    if (high > 0)
        QVERIFY(ticks.high > high);
    if (low < 0)
        QVERIFY(ticks.low < low);
}

void TestValueAxisTicks::rangesNoDoubleHolds_data()
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("both ends of the doubles") << -DBL_MAX << DBL_MAX;
    QTest::newRow("the largest double") << 0.0 << DBL_MAX;
    QTest::newRow("the smallest double") << -DBL_MAX << 0.0;
    QTest::newRow("infinite") << 0.0 << infinity;
    QTest::newRow("minus infinite") << -infinity << 5.0;
    QTest::newRow("not a number") << nan << 5.0;
    QTest::newRow("nothing") << 0.0 << 0.0;
}

void TestValueAxisTicks::rangesNoDoubleHolds()
{
    QFETCH(double, low);
    QFETCH(double, high);
    // Finite ticks that hold the finite bars, and an end to the fitting.
    const ValueAxisTicks::Ticks ticks = ValueAxisTicks::fit(low, high);
    QVERIFY(std::isfinite(ticks.low) && std::isfinite(ticks.high) && std::isfinite(ticks.step));
    QVERIFY(ticks.step > 0 && ticks.low < ticks.high);
    // A range whose span is more than a double holds is no range for Qt
    // Charts: there the axis spans what a double can, and the longest bars
    // end at its edges.
    QVERIFY(std::isfinite(ticks.high - ticks.low));
    if (std::isfinite(low) && std::isfinite(high) && std::isfinite(high - low)) {
        QVERIFY(ticks.low <= low);
        QVERIFY(ticks.high >= high);
        QVERIFY(ticks.high / ticks.step - ticks.low / ticks.step <= 7);
    }
}

QTEST_APPLESS_MAIN(TestValueAxisTicks)
#include "tst_valueaxisticks.moc"
