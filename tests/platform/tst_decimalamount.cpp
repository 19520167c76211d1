/*
 * Checks that decimal amounts keep their exact digits when they are read from text, built from
 * scaled integers or doubles, printed, and carried in a QVariant. Three of the tests are
 * table-driven, with the _data slot giving the input and the expected text. Exactness is judged
 * mainly by comparing strings, since many of the values chosen have more digits than a double can
 * hold. A null amount stands for input that has no value, and prints as empty text.
 */
#include "decimalamount.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestDecimalAmount : public QObject
{
    Q_OBJECT
private slots:
    void parsesDigitForDigit_data();
    void parsesDigitForDigit();
    void refusesWhatIsNotANumber_data();
    void refusesWhatIsNotANumber();
    void fromUnitsReachesTheEndsOfInt64_data();
    void fromUnitsReachesTheEndsOfInt64();
    void doublesAndNullSums();
    void travelsInAVariant();
};

// `plain` is the text without grouping, `grouped` the text with a point and commas, and `value`
// the double expected for the same amount.
void TestDecimalAmount::parsesDigitForDigit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<double>("value");

    // A double would give 9007199254740994.00 for this one.
    QTest::newRow("beyond 2^53") << "9007199254740994.03"
                                 << "9007199254740994.03"
                                 << "9,007,199,254,740,994.03" << 9007199254740994.03;
    // The digits are those of the largest qint64, 9223372036854775807, with the point moved two
    // places.
    QTest::newRow("NUMERIC(18,2) highest") << "92233720368547758.07"
                                           << "92233720368547758.07"
                                           << "92,233,720,368,547,758.07" << 92233720368547758.07;
    QTest::newRow("NUMERIC(18,2) lowest") << "-92233720368547758.08"
                                          << "-92233720368547758.08"
                                          << "-92,233,720,368,547,758.08" << -92233720368547758.08;
    // Two decimals are the least that is printed, not the most: further digits stay unless they
    // are trailing zeros.
    QTest::newRow("four decimals kept") << "1.2345"
                                        << "1.2345"
                                        << "1.2345" << 1.2345;
    QTest::newRow("zeros of a scale dropped") << "1.0000"
                                              << "1.00"
                                              << "1.00" << 1.0;
    QTest::newRow("double text of the server") << "123.4500000000000"
                                               << "123.45"
                                               << "123.45" << 123.45;
    // 1.5 times 10 to the third is 1500, printed in full without an exponent.
    QTest::newRow("exponent") << "1.500000000000000e+003"
                              << "1500.00"
                              << "1,500.00" << 1500.0;
    QTest::newRow("small exponent") << "1e-3"
                                    << "0.001"
                                    << "0.001" << 0.001;
    // The sign has to survive although the whole part is zero.
    QTest::newRow("negative cents") << "-0.05"
                                    << "-0.05"
                                    << "-0.05" << -0.05;
    // Zero carries no sign in the output, even when the text had one.
    QTest::newRow("negative zero") << "-0.00"
                                   << "0.00"
                                   << "0.00" << 0.0;
    QTest::newRow("leading zeros and blanks") << " 0012.340 "
                                              << "12.34"
                                              << "12.34" << 12.34;
    QTest::newRow("Taiwanese grouping") << "1,234,567.8"
                                        << "1234567.80"
                                        << "1,234,567.80" << 1234567.8;
    QTest::newRow("sign and point alone") << "+.5"
                                          << "0.50"
                                          << "0.50" << 0.5;
    QTest::newRow("integer") << "42"
                             << "42.00"
                             << "42.00" << 42.0;
    // How Firebird writes the largest double: a little beyond it.
    QTest::newRow("largest double as the server writes it")
        << "-1.797693134862316e+308"
        << "-1797693134862316" + QString(293, QLatin1Char('0')) + ".00" << QString()
        << -std::numeric_limits<double>::max();
}

void TestDecimalAmount::parsesDigitForDigit()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, grouped);
    QFETCH(double, value);
    DecimalAmount amount;
    QVERIFY(DecimalAmount::parse(text, &amount));
    QVERIFY(!amount.isNull());
    QCOMPARE(amount.toString(), plain);
    // The largest-double row passes a null string to skip this check. The other rows use literals,
    // which are never null.
    if (!grouped.isNull())
        QCOMPARE(amount.toString(QLatin1Char('.'), QLatin1Char(',')), grouped);
    // QCOMPARE allows doubles a small relative difference, so the exact digits are pinned by the
    // string comparisons above. The largest-double row must come back as the finite limit although
    // its text lies slightly past it.
    QCOMPARE(amount.toDouble(), value);
    // Written out and read again, the same amount.
    DecimalAmount again;
    QVERIFY(DecimalAmount::parse(plain, &again));
    // Equality goes by value, not by spelling: "1.0000" was printed as "1.00" and both must be the
    // same amount.
    QVERIFY(again == amount);
}

void TestDecimalAmount::refusesWhatIsNotANumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "12a";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("point alone") << ".";
    QTest::newRow("two points") << "1.2.3";
    // Commas are accepted only in proper groups, as in "1,234,567.8" above.
    QTest::newRow("groups not of three") << "1,23";
    QTest::newRow("blank inside") << "1 2";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("beyond a double") << "1e309";
    // One unit in the last digit above the 1.797693134862316e+308 that parses, so the two rows
    // enclose the limit from both sides.
    QTest::newRow("just beyond what the server writes") << "1.797693134862317e308";
    QTest::newRow("far beyond") << "1e999999";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("not a number") << "nan";
    // QChar::isDigit() is true for these characters, so the row separates ASCII digits from other
    // Unicode digits.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２");
}

void TestDecimalAmount::refusesWhatIsNotANumber()
{
    QFETCH(QString, text);
    // Starts from 7 rather than a null amount, so that a failed parse that cleared or overwrote
    // its target would be noticed.
    DecimalAmount amount = DecimalAmount::fromUnits(7, 0);
    QVERIFY(!DecimalAmount::parse(text, &amount));
    // Refused text leaves the amount as it was.
    QCOMPARE(amount.toString(), QStringLiteral("7.00"));
}

void TestDecimalAmount::fromUnitsReachesTheEndsOfInt64_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("plain");
    // The amount is units divided by ten to the power of scale: 9223372036854775807 at scale 2
    // gives 92233720368547758.07.
    QTest::newRow("highest") << std::numeric_limits<qint64>::max() << 2 << "92233720368547758.07";
    // The magnitude of this value does not fit a qint64, so negating it as one would overflow.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << 2 << "-92233720368547758.08";
    // A single digit at scale 2 needs zeros filled in on both sides of the point.
    QTest::newRow("cents") << qint64(5) << 2 << "0.05";
    QTest::newRow("scale 0") << qint64(-5) << 0 << "-5.00";
    // The largest scale accepted; 19 and -1 below mark the two sides outside the range.
    QTest::newRow("scale 18") << qint64(1) << 18 << "0.000000000000000001";
    QTest::newRow("scale beyond 18") << qint64(1) << 19 << "";
    QTest::newRow("negative scale") << qint64(1) << -1 << "";
}

void TestDecimalAmount::fromUnitsReachesTheEndsOfInt64()
{
    QFETCH(qint64, units);
    QFETCH(int, scale);
    QFETCH(QString, plain);
    const DecimalAmount amount = DecimalAmount::fromUnits(units, scale);
    // An empty `plain` in the table stands for a null amount, so one column drives both checks.
    QCOMPARE(amount.isNull(), plain.isEmpty());
    QCOMPARE(amount.toString(), plain);
}

void TestDecimalAmount::doublesAndNullSums()
{
    // The shortest digits that read back as the double.
    QCOMPARE(DecimalAmount::fromDouble(0.1).toString(), QStringLiteral("0.10"));
    QCOMPARE(DecimalAmount::fromDouble(1234567.89).toString(), QStringLiteral("1234567.89"));
    const DecimalAmount huge = DecimalAmount::fromDouble(-1.7e308);
    QCOMPARE(huge.toDouble(), -1.7e308);
    // The shortest digits are 17, and 1.7e308 is 17 times ten to the 307th, hence 307 zeros.
    QCOMPARE(huge.toString(), QStringLiteral("-17") + QString(307, QLatin1Char('0')) + QStringLiteral(".00"));
    // Infinity and NaN have no decimal digits, so they become null instead of some number.
    QVERIFY(DecimalAmount::fromDouble(std::numeric_limits<double>::infinity()).isNull());
    QVERIFY(DecimalAmount::fromDouble(std::nan("")).isNull());

    // A sum of no entries is 0; text that is no number is no amount.
    QCOMPARE(DecimalAmount::fromSumText(QString()).toString(), QStringLiteral("0.00"));
    // Unlike the missing text above, which counts as zero, unreadable text must not pass for a
    // real sum.
    QVERIFY(DecimalAmount::fromSumText(QStringLiteral("x")).isNull());
    QCOMPARE(DecimalAmount().toString(), QString());
}

void TestDecimalAmount::travelsInAVariant()
{
    DecimalAmount amount;
    QVERIFY(DecimalAmount::parse(QStringLiteral("9007199254740994.03"), &amount));
    const QVariant value = amount.toVariant();
    QCOMPARE(value.value<DecimalAmount>().toString(), QStringLiteral("9007199254740994.03"));
    // For a custom type QVariant needs conversions to QString and double; these two lines check
    // that both work from the variant itself.
    QCOMPARE(value.toString(), QStringLiteral("9007199254740994.03"));
    QCOMPARE(value.toDouble(), 9007199254740994.03);
    DecimalAmount same;
    QVERIFY(DecimalAmount::parse(QStringLiteral("9007199254740994.030"), &same));
    DecimalAmount next;
    QVERIFY(DecimalAmount::parse(QStringLiteral("9007199254740994.04"), &next));
    // A trailing zero in the source text makes no difference inside a variant either.
    QVERIFY(value == same.toVariant());
    // As doubles these two are equal.
    QCOMPARE(next.toDouble(), amount.toDouble());
    // Above 2^53 neighbouring doubles are 2 apart, so a comparison by way of double would miss
    // this difference of one cent.
    QVERIFY(value != next.toVariant());
}

// No application object is created, as nothing here needs an event loop or a window.
QTEST_APPLESS_MAIN(TestDecimalAmount)
#include "tst_decimalamount.moc"
