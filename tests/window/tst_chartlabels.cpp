/*
 * Shows the main form, appends five classes with chosen amounts to its chart model, and reads back
 * from the bar chart which texts are drawn below the plot. Each expected label must be found there
 * in full, centred under the bar of its own index, inside the chart and clear of the labels placed
 * before it. The data rows change the amounts alone; the labels stay the same. The points go
 * straight into the model, so no query has to run first.
 */
#include "chartpointsmodel.h"
#include "drawntexts.h"
#include "frmvelmora.h"

#include <QFontInfo>
#include <QtCharts/QChartView>
#include <QtTest>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// The bar chart's category labels are drawn whole, each under its own bar,
// with whatever fonts the system has (also run under Wine, with and without
// Windows' font names mapped to Debian's fonts).
class TestChartLabels : public QObject
{
    Q_OBJECT
private slots:
    void labelsWhole_data();
    void labelsWhole();
};

void TestChartLabels::labelsWhole_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::newRow("a month of the sample ledger") << QList<double>{1449607.39, 840694.38, 334948.78, 21812.78, 9865.37};
    // The value axis' labels take the plot's width: the widest amounts
    // leave the categories least room.
    QTest::newRow("billions, one negative") << QList<double>{-8123456789.12, 2123456789.5, 9876543210.99, 0, 1};
    QTest::newRow("nothing yet") << QList<double>{0, 0, 0, 0, 0};
}

void TestChartLabels::labelsWhole()
{
    QFETCH(QList<double>, amounts);
    const QStringList labels = {QStringLiteral("4營業收入"), QStringLiteral("5營業成本"), QStringLiteral("6營業費用"),
                                QStringLiteral("7營業外收益"), QStringLiteral("8營業外費用")};
    TFormVelmora form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The order matters: index i is later both the category's place on the axis and the x of its
    // bar.
    for (int i = 0; i < labels.size(); ++i)
        form.chartPoints()->append({labels.at(i), amounts.at(i)});
    QChartView *view = form.Chart1;
    QChart *chart = view->chart();
    // Lets pending layout and paint events run before the texts are read.
    QTest::qWait(50);

    const QList<DrawnText> texts = textsBelowPlot(view);
    QStringList drawn;
    for (const DrawnText &text : texts)
        drawn << text.text;
    qInfo("%s, chart %dx%d: %s", qPrintable(QFontInfo(chart->axes(Qt::Horizontal).value(0)->labelsFont()).family()),
          view->width(), view->height(), qPrintable(drawn.join(QStringLiteral(" | "))));

    const QRectF chartRect = chart->mapRectToScene(chart->rect());
    QList<QRectF> placed;
    for (int i = 0; i < labels.size(); ++i) {
        // The whole string is compared, so a shortened label is not found and fails here, with the
        // drawn texts in the message.
        const auto found = std::find_if(texts.cbegin(), texts.cend(),
                                        [&](const DrawnText &text) { return text.text == labels.at(i); });
        QVERIFY2(found != texts.cend(), qPrintable(QStringLiteral("'%1' is not drawn whole; below the plot: %2")
                                                       .arg(labels.at(i), drawn.join(QStringLiteral(" | ")))));
        // Under its own bar: centred within a pixel or two of the bar's middle.
        const qreal middle = chart->mapToScene(chart->mapToPosition(QPointF(i, 0), chart->series().value(0))).x();
        // Both x values are in scene coordinates; category i of a bar category axis is centred on
        // x = i.
        QVERIFY2(qAbs(found->rect.center().x() - middle) < 3,
                 qPrintable(QStringLiteral("'%1' centred at %2, its bar at %3")
                                .arg(labels.at(i))
                                .arg(found->rect.center().x())
                                .arg(middle)));
        QVERIFY2(chartRect.contains(found->rect), qPrintable(labels.at(i) + QStringLiteral(" runs out of the chart")));
        // Labels that lie apart intersect in an empty rectangle of width 0; an overlap of less
        // than a pixel counts as touching.
        for (const QRectF &other : placed)
            QVERIFY2(other.intersected(found->rect).width() < 1,
                     qPrintable(labels.at(i) + QStringLiteral(" runs into its neighbour")));
        placed << found->rect;
    }
    for (const QString &text : drawn)
        QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QStringLiteral("...")),
                 qPrintable(QStringLiteral("cut: ") + text));
}

QTEST_MAIN(TestChartLabels)
#include "tst_chartlabels.moc"
