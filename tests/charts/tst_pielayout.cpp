#include "pielabels.h"

#include <QtTest>

// How the pie's labels are laid out, on its own: no window, no database.
class TestPieLayout : public QObject
{
    Q_OBJECT
private slots:
    void labelsSpreadApart_data();
    void labelsSpreadApart();
    void pieShrinksForItsLabels_data();
    void pieShrinksForItsLabels();
};

void TestPieLayout::labelsSpreadApart_data()
{
    QTest::addColumn<QVector<qreal>>("wished");
    QTest::addColumn<QVector<qreal>>("placed");
    // Labels 10 high between 0 and 100.
    QTest::newRow("apart already") << QVector<qreal>{10, 50, 90} << QVector<qreal>{10, 50, 90};
    QTest::newRow("three at one place") << QVector<qreal>{50, 50, 50} << QVector<qreal>{50, 60, 70};
    QTest::newRow("crowded at the bottom") << QVector<qreal>{95, 95, 95} << QVector<qreal>{75, 85, 95};
    QTest::newRow("above the top") << QVector<qreal>{-20, 0} << QVector<qreal>{5, 15};
    QTest::newRow("below the bottom") << QVector<qreal>{120} << QVector<qreal>{95};
    QTest::newRow("exactly filling") << QVector<qreal>(10, 50.0)
                                     << QVector<qreal>{5, 15, 25, 35, 45, 55, 65, 75, 85, 95};
}

void TestPieLayout::labelsSpreadApart()
{
    QFETCH(QVector<qreal>, wished);
    QFETCH(QVector<qreal>, placed);
    const QVector<qreal> centres = PieLabels::spreadApart(wished, 10, 0, 100);
    QCOMPARE(centres, placed);
    for (int i = 1; i < centres.size(); ++i)
        QVERIFY(centres.at(i) - centres.at(i - 1) >= 10);
}

void TestPieLayout::pieShrinksForItsLabels_data()
{
    QTest::addColumn<qreal>("widest");
    QTest::addColumn<qreal>("size");
    // 300 pixels from the centre to the edge, a plot 400 pixels high, a
    // pie of at most 0.7 of it; the arrow and its elbow take 12 pixels.
    QTest::newRow("short labels: the largest pie") << qreal(20) << qreal(0.7);
    QTest::newRow("just fitting the largest") << qreal(148) << qreal(0.7);
    QTest::newRow("a wider label shrinks it") << qreal(200) << qreal(0.44);
    QTest::newRow("never below a quarter") << qreal(280) << qreal(0.25);
}

void TestPieLayout::pieShrinksForItsLabels()
{
    QFETCH(qreal, widest);
    QFETCH(qreal, size);
    QCOMPARE(PieLabels::pieSizeFor(300, widest, 400, 0.7), size);
}

QTEST_APPLESS_MAIN(TestPieLayout)
#include "tst_pielayout.moc"
