/*
 * Checks where the window's two charts put their marks, legend entries, axis labels and pie
 * labels, and in part what colour the pixels there have. One ledger with a few made-up months
 * serves most tests, while the form and its data module are built anew for each test. A test sets
 * a month, clicks Query, lets the event loop finish the layout and then compares item positions,
 * in chart coordinates, with those computed from the chart's points. Tests that need another kind
 * of table create their own ledger, write its configuration and rebuild form and module so that
 * they use it.
 */
#include "barlegend.h"
#include "barmarks.h"
#include "chartpointsmodel.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "pielabels.h"
#include "testledger.h"
#include "zebdbgrid.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QPushButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <cmath>
#include <memory>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 keeps the chart classes in a namespace of their own; in Qt 6 they are global and the macro
// is not needed.
QT_CHARTS_USE_NAMESPACE
#endif

namespace {

// Pairs of rectangles that share more than a pixel's line.
QStringList overlaps(const QList<QRectF> &rects, const QStringList &names)
{
    QStringList found;
    // Starting j after i visits each pair once and never compares a rectangle with itself. A null
    // rectangle, as an item out of view has, shares no area with another and is not reported.
    for (int i = 0; i < rects.size(); ++i)
        for (int j = i + 1; j < rects.size(); ++j) {
            const QRectF common = rects.at(i).intersected(rects.at(j));
            if (common.width() > 0.5 && common.height() > 0.5)
                found << names.value(i) + QStringLiteral(" and ") + names.value(j);
        }
    return found;
}

QColor pixelAt(const QImage &image, QChartView *view, const QPointF &chartPoint)
{
    // The point goes from chart to scene to view coordinates, since the image is a grab of that
    // view. On a display with a ratio of 2 the view's (10, 20) is the image's (20, 40). The image
    // must come from the same view, grabbed after the last change of layout.
    const QPoint at = view->mapFromScene(view->chart()->mapToScene(chartPoint));
    return image.pixelColor(at * image.devicePixelRatio());
}

bool isRed(const QColor &color)
{
    // Bounds rather than one exact colour, so that shading and smoothing of a bar do not matter.
    return color.red() > 200 && color.green() < 80 && color.blue() < 80;
}

} // namespace

class TestChartItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cursorStartsOnFirstRow();
    void marks_data();
    void marks();
    void marksFollowZoomPanAndResize();
    void legendListsTheGridsRows();
    void valueAxisLabelsDiffer_data();
    void valueAxisLabelsDiffer();
    void valueAxisAfterFailedQuery();
    void doublesAtTheirLimits_data();
    void doublesAtTheirLimits();
    void pieLabelsApart_data();
    void pieLabelsApart();
    void emptyMonthPie();

private:
    void addMonths();
    void query(const QString &month);
    void settle();
    QStringList valueAxisLabels() const;
    QChart *barChart() const { return m_form->Chart1->chart(); }
    QChart *pieChart() const { return m_form->Chart2->chart(); }

    // Members are destroyed in reverse order: the form, then the module, then the ledger that both
    // depend on. cleanup() lets go of the first two in the same order.
    TestLedger m_ledger;
    std::unique_ptr<TDataModPub> m_module;
    std::unique_ptr<TFormVelmora> m_form;
};

void TestChartItems::initTestCase()
{
    // 03 is shaped like the sample ledger's November (three thin classes),
    // 04 has negative totals and a 0, 05 and 06 are tiny, 13 is empty.
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    // One entry per class and month, so each sum equals the amount given here. A class without an
    // entry, such as 7 in month 04, comes out as 0.
    QVERIFY2(m_ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/05', '4101', 1449607.39);"
                                         "INSERT INTO ACC_MAST VALUES (2, '2024/03/06', '5101', 840694.38);"
                                         "INSERT INTO ACC_MAST VALUES (3, '2024/03/07', '6101', 334948.78);"
                                         "INSERT INTO ACC_MAST VALUES (4, '2024/03/08', '7101', 21812.78);"
                                         "INSERT INTO ACC_MAST VALUES (5, '2024/03/09', '8101', 9865.37);"
                                         "INSERT INTO ACC_MAST VALUES (6, '2024/04/05', '4101', 120000);"
                                         "INSERT INTO ACC_MAST VALUES (7, '2024/04/06', '5101', -30000);"
                                         "INSERT INTO ACC_MAST VALUES (8, '2024/04/07', '6101', 45000);"
                                         "INSERT INTO ACC_MAST VALUES (9, '2024/04/08', '8101', -8000);"
                                         "INSERT INTO ACC_MAST VALUES (10, '2024/05/01', '4101', 1);"
                                         "INSERT INTO ACC_MAST VALUES (11, '2024/06/01', '6101', 3);")),
             qPrintable(m_ledger.lastOutput()));
    m_ledger.writeConfig();
}

void TestChartItems::init()
{
    // Built anew for each test, so that zoom, window size, removed grid rows and earlier results
    // do not carry over.
    m_form = std::make_unique<TFormVelmora>();
    m_module = std::make_unique<TDataModPub>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestChartItems::cleanup()
{
    // The form goes before the module whose connection it queries through. Any window still left
    // after that, such as a message box or a second form, fails the test that left it.
    m_form.reset();
    m_module.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Enters the month as a user would, with the year fixed at 2024, and returns when the charts are
// laid out. Positions and images may be read only after this, because the click alone leaves the
// layout pending.
void TestChartItems::query(const QString &month)
{
    m_form->bsSkinEdit1->setText(QStringLiteral("2024"));
    m_form->bsSkinEdit2->setText(month);
    m_form->bsSkinButton1Click();
    settle();
}

// Runs the loop three times, because events handled in one pass can post others that wait for the
// next.
void TestChartItems::settle()
{
    // The charts lay themselves out on the event loop.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QStringList TestChartItems::valueAxisLabels() const
{
    // The labels Qt Charts draws left of the plot, top to bottom.
    const QRectF plot = barChart()->mapRectToScene(barChart()->plotArea());
    // Keyed by the vertical centre, so the map sorts the labels from top to bottom whatever the
    // order of the scene's items. Two labels at the same height would count as one.
    QMap<qreal, QString> labels;
    for (QGraphicsItem *item : m_form->Chart1->scene()->items()) {
        auto text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty())
            continue;
        const QRectF box = text->sceneBoundingRect();
        // Labels of the value axis end at the left edge of the plot, with 2 pixels of tolerance.
        // Their centres may lie up to 10 pixels above or below it, as the outermost labels are
        // centred on the plot's edges. This keeps out the title and the class names under the
        // bars.
        if (box.right() <= plot.left() + 2 && box.center().y() > plot.top() - 10
            && box.center().y() < plot.bottom() + 10)
            labels.insert(box.center().y(), text->toPlainText());
    }
    return labels.values();
}

void TestChartItems::cursorStartsOnFirstRow()
{
    // Building the table appends five rows; the cursor goes back to the
    // first, where the keyboard's first visit to the grid lands, and so
    // does the grid's indicator.
    QCOMPARE(m_form->CDS_TMP->recNo(), 0);
    QCOMPARE(m_form->zebdbgrid1->currentIndex().row(), 0);
}

void TestChartItems::marks_data()
{
    QTest::addColumn<QString>("month");
    QTest::newRow("thin classes") << QStringLiteral("03");
    QTest::newRow("negative totals") << QStringLiteral("04");
    QTest::newRow("tiny totals") << QStringLiteral("06");
    QTest::newRow("empty month") << QStringLiteral("13");
}

void TestChartItems::marks()
{
    QFETCH(QString, month);
    query(month);
    QChart *chart = barChart();
    auto marks = chart->findChild<BarMarks *>();
    QVERIFY(marks);
    const ChartPointsModel *points = m_form->chartPoints();
    QCOMPARE(points->count(), 5);
    // The marks report chart coordinates, the same that mapToPosition() yields, so both can be
    // compared without conversion.
    const QList<QRectF> rects = marks->markRects();
    const QList<QPointF> starts = marks->arrowStarts();
    QCOMPARE(rects.size(), 5);
    const QRectF plot = chart->plotArea();
    // Grabbed once, after query() has let the layout settle; all pixel checks below read this
    // image.
    const QImage image = m_form->Chart1->grab().toImage();
    QStringList labels;
    for (int i = 0; i < 5; ++i) {
        const double amount = points->at(i).amount;
        labels << points->at(i).label;
        // The arrow starts at the end of its bar, which is drawn there.
        const QPointF end = chart->mapToPosition(QPointF(i, amount), chart->series().first());
        // The end at amount 0, where the bar starts. Bars of 6 pixels or less are not checked for
        // colour, since a class of 0 has no bar and a thin one may not fill the pixel at its
        // middle.
        const QPointF zero = chart->mapToPosition(QPointF(i, 0), chart->series().first());
        QVERIFY2(QLineF(starts.at(i), end).length() < 1, qPrintable(points->at(i).label));
        if (qAbs(end.y() - zero.y()) > 6)
            QVERIFY2(isRed(pixelAt(image, m_form->Chart1, (end + zero) / 2)), qPrintable(points->at(i).label));
        // Above a bar of 0 or more, below a negative one, 20 pixels away,
        // inside the plot, and drawn (the box's fill beside its text).
        const QRectF box = rects.at(i);
        QVERIFY(plot.contains(box));
        // Vertical positions grow downwards. For a bar of 0 or more that ends at y 200, the bottom
        // of the box must be ArrowLength above, at a smaller y; for a negative bar the top of the
        // box must be as far below.
        const qreal gap = amount >= 0 ? end.y() - box.bottom() : box.top() - end.y();
        QVERIFY2(qAbs(gap - BarMarks::ArrowLength) < 1,
                 qPrintable(QStringLiteral("%1: %2").arg(labels.last()).arg(gap)));
        const QColor fill = pixelAt(image, m_form->Chart1, QPointF(box.left() + 1.5, box.center().y()));
        // A light yellowish fill: blue between 200 and 235 rules out the white of a background,
        // red and green above 230 rule out a bar's red. The pixel is taken 1.5 in from the left
        // edge, past the border and before the text.
        QVERIFY2(fill.red() > 230 && fill.green() > 230 && fill.blue() > 200 && fill.blue() < 235,
                 qPrintable(fill.name()));
    }
    QCOMPARE(overlaps(rects, labels), QStringList());
}

void TestChartItems::marksFollowZoomPanAndResize()
{
    query(QStringLiteral("04"));
    QChart *chart = barChart();
    auto marks = chart->findChild<BarMarks *>();
    QVERIFY(marks);
    // Computes each bar's end anew after every step, so the marks must have followed the chart.
    // Whether a bar counts as in view depends on its horizontal position alone.
    const auto check = [&](const char *step) {
        settle();
        const QRectF plot = chart->plotArea();
        for (int i = 0; i < 5; ++i) {
            const QPointF end = chart->mapToPosition(QPointF(i, m_form->chartPoints()->at(i).amount),
                                                     chart->series().first());
            const bool inView = end.x() >= plot.left() && end.x() <= plot.right();
            const QRectF box = marks->markRects().at(i);
            // Exactly one of the two holds: a bar in view has a box, one out of view has a null
            // rectangle.
            QVERIFY2(inView != box.isNull(), step);
            if (inView) {
                // When the zoom cuts a bar off above or below, its arrow starts at the edge of the
                // plot, hence the clamped y.
                QVERIFY2(
                    QLineF(marks->arrowStarts().at(i), QPointF(end.x(), qBound(plot.top(), end.y(), plot.bottom())))
                            .length()
                        < 1,
                    step);
                QVERIFY2(plot.contains(box), step);
            }
        }
    };
    // Zoomed into the middle bars, panned, back out, in a larger window.
    const QRectF plot = chart->plotArea();
    // Keeps the middle 40 per cent of the width, which leaves the first bar outside, and the upper
    // 80 per cent of the height. The strip cut off is on the side of this month's negative bars.
    chart->zoomIn(QRectF(plot.left() + plot.width() * 0.3, plot.top(), plot.width() * 0.4, plot.height() * 0.8));
    check("zoomed in");
    QVERIFY(marks->markRects().at(0).isNull());
    chart->scroll(-60, 30);
    check("panned");
    chart->zoomReset();
    check("zoomed out");
    QVERIFY(!marks->markRects().at(0).isNull());
    m_form->resize(m_form->size() + QSize(300, 200));
    check("resized");
}

void TestChartItems::legendListsTheGridsRows()
{
    QChart *chart = barChart();
    auto legend = chart->findChild<BarLegend *>();
    QVERIFY(legend);
    // Qt's legend stays, without its one entry (the series' name).
    QVERIFY(chart->legend()->isVisible());
    // The legend itself must stay visible while its markers are hidden; hiding the legend would
    // satisfy the second check but not the first.
    for (QLegendMarker *marker : chart->legend()->markers())
        QVERIFY(!marker->isVisible());
    QCOMPARE(legend->entries(), QStringList());

    MemoryTable *table = m_form->CDS_TMP;
    // Builds the text of an entry from a grid row: code and name joined, a blank, then the amount
    // as the grid shows it, for example "4營業收入 0.00". It reads the table at each call, so it
    // follows the last query and the removal of rows.
    const auto gridRows = [table] {
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->index(row, 0).data().toString() + table->index(row, 1).data().toString() + QLatin1Char(' ')
                        + table->index(row, 2).data().toString();
        return rows;
    };
    // The months run one after the other in the same window, so entries left over from an earlier
    // query would show up as a difference.
    for (const QString &month : {QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("13")}) {
        query(month);
        QCOMPARE(legend->entries(), gridRows());
        const QList<QRectF> rects = legend->entryRects();
        QCOMPARE(overlaps(rects, legend->entries()), QStringList());
        for (const QRectF &rect : rects) {
            // Between the title and the plot, inside the chart.
            QVERIFY(QRectF(QPointF(0, 0), chart->size()).contains(rect));
            QVERIFY(rect.bottom() <= chart->plotArea().top());
        }
    }
    QCOMPARE(legend->entries().first(), QStringLiteral("4營業收入 0.00"));

    // Two rows fewer: two entries fewer.
    table->removeRows(3, 2);
    // Rows 3 and 4, the classes 7 and 8, are gone from the grid. The legend is compared after a
    // new query and must not keep their entries.
    query(QStringLiteral("03"));
    QCOMPARE(legend->entries(), gridRows());
    QCOMPARE(legend->entries().size(), 3);
}

void TestChartItems::valueAxisLabelsDiffer_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("firstLabel");
    // A null QString() means that this end of the axis is not checked for the month; the test asks
    // isNull(), so an empty but non-null text would be compared.
    QTest::addColumn<QString>("lastLabel");
    // Top to bottom.
    QTest::newRow("empty month, 0..0") << QStringLiteral("13") << QStringLiteral("1") << QStringLiteral("0");
    // The top label lies above the highest total: a total of 1 gives an axis up to 2, a total of 3
    // one up to 4. With no amounts at all the axis still runs from 0 to 1.
    QTest::newRow("0..1") << QStringLiteral("05") << QStringLiteral("2") << QStringLiteral("0");
    QTest::newRow("0..3") << QStringLiteral("06") << QStringLiteral("4") << QStringLiteral("0");
    QTest::newRow("thin classes") << QStringLiteral("03") << QString() << QStringLiteral("0");
    QTest::newRow("negative totals") << QStringLiteral("04") << QString() << QString();
}

void TestChartItems::valueAxisLabelsDiffer()
{
    QFETCH(QString, month);
    QFETCH(QString, firstLabel);
    QFETCH(QString, lastLabel);
    query(month);
    const QStringList labels = valueAxisLabels();
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(QStringLiteral(", "))));
    if (!firstLabel.isNull())
        QCOMPARE(labels.first(), firstLabel);
    if (!lastLabel.isNull())
        QCOMPARE(labels.last(), lastLabel);
    // A set drops duplicates, so equal sizes mean that no text occurs twice. Rounding the labels
    // too coarsely, say 0.5 and 1 both to "1", would fail here.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    // Zero must be among the labels in the month with negative totals too, where it is not the
    // lowest one.
    QVERIFY2(labels.contains(QStringLiteral("0")), qPrintable(labels.join(QStringLiteral(", "))));
}

void TestChartItems::valueAxisAfterFailedQuery()
{
    // Every sum fails (no R_AMOUNT column): no points, the message box,
    // and an axis whose labels still differ.
    TestLedger broken;
    QVERIFY2(broken.create(QStringLiteral("CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8));")),
             qPrintable(broken.lastOutput()));
    broken.writeConfig();
    // The pair made by init() was built under the other ledger's configuration. It is taken down
    // completely before the new one is made, so that two forms or two modules never exist side by
    // side.
    m_form.reset();
    m_module.reset();
    m_form = std::make_unique<TFormVelmora>();
    m_module = std::make_unique<TDataModPub>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    MessageBoxCatcher boxes;
    query(QStringLiteral("03"));
    // Five classes are to be summed, but the user gets one message for the whole Query, not one
    // per class.
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(m_form->chartPoints()->count(), 0);
    QCOMPARE(valueAxisLabels(), QStringList({QStringLiteral("1"), QStringLiteral("0")}));
}

void TestChartItems::doublesAtTheirLimits_data()
{
    QTest::addColumn<QString>("rows");
    // Both ends are valid doubles but the distance between them, 2e308, is above the largest
    // double of about 1.8e308. An axis that computes its range as the highest less the lowest gets
    // infinity.
    QTest::newRow("-1e308 and 1e308") << "INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', 1e308);"
                                         "INSERT INTO ACC_MAST VALUES ('2024/03/01', '5101', -1e308);";
    QTest::newRow("-1.7e308 alone") << "INSERT INTO ACC_MAST VALUES ('2024/03/01', '6101', -1.7e308);";
    QTest::newRow("the largest double both ways")
        << "INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', 1.7976931348623157e308);"
           "INSERT INTO ACC_MAST VALUES ('2024/03/01', '8101', -1.7976931348623157e308);";
    // Each class's sum is a double, their sum is not.
    QTest::newRow("totals that add up to infinity") << "INSERT INTO ACC_MAST VALUES ('2024/03/01', '4101', 1.5e308);"
                                                       "INSERT INTO ACC_MAST VALUES ('2024/03/01', '6101', 1.5e308);"
                                                       "INSERT INTO ACC_MAST VALUES ('2024/03/01', '7101', 1);";
}

void TestChartItems::doublesAtTheirLimits()
{
    QFETCH(QString, rows);
    TestLedger ledger;
    // The amount is a floating-point column here, as a fixed-point one such as NUMERIC(15,2) could
    // not store these values.
    QVERIFY2(ledger.create(QStringLiteral(
                 "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), R_AMOUNT DOUBLE PRECISION);")),
             qPrintable(ledger.lastOutput()));
    QVERIFY2(ledger.run(rows), qPrintable(ledger.lastOutput()));
    ledger.writeConfig();
    m_form.reset();
    m_module.reset();
    m_form = std::make_unique<TFormVelmora>();
    m_module = std::make_unique<TDataModPub>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // The Query returns, without a message, with a point for every class.
    query(QStringLiteral("03"));
    QCOMPARE(m_form->chartPoints()->count(), 5);

    // The value axis has a finite range, which Qt Charts took, around the
    // bars it can hold, and labels that differ.
    auto axis = qobject_cast<QValueAxis *>(barChart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // The difference is checked as well as the ends, since two finite ends can lie an infinite
    // distance apart. Positions in the plot depend on that difference.
    QVERIFY2(std::isfinite(axis->min()) && std::isfinite(axis->max()) && std::isfinite(axis->max() - axis->min()),
             qPrintable(QStringLiteral("%1 .. %2").arg(axis->min()).arg(axis->max())));
    QVERIFY(axis->min() < axis->max());
    // Zero belongs to the range because the bars start there, even when all totals lie on one side
    // of it.
    QVERIFY(axis->min() <= 0 && axis->max() >= 0);
    QVERIFY(axis->tickCount() >= 2 && axis->tickCount() <= 12);
    const QStringList labels = valueAxisLabels();
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(QStringLiteral(", "))));
    QVERIFY2(QSet<QString>(labels.begin(), labels.end()).size() == labels.size(),
             qPrintable(labels.join(QStringLiteral(", "))));

    // Shares and slices are parts of a finite whole.
    double shares = 0;
    for (int i = 0; i < m_form->chartPoints()->count(); ++i)
        shares += m_form->chartPoints()->share(i);
    QVERIFY2(qAbs(shares - 1) < 1e-9, qPrintable(QString::number(shares)));
    auto pie = qobject_cast<QPieSeries *>(m_form->Chart2->chart()->series().value(0));
    // The slices must close the circle; an infinite or undefined share would spoil the sum of the
    // angles.
    double angles = 0;
    for (QPieSlice *slice : pie->slices())
        angles += slice->angleSpan();
    QVERIFY2(qAbs(angles - 360) < 1e-6, qPrintable(QString::number(angles)));

    // Drawn, and still taking typing.
    const QPixmap drawn = m_form->grab();
    QVERIFY(!drawn.isNull());
    // Saves the picture only on request, one file per data row, for a look at the charts by eye.
    if (qEnvironmentVariableIsSet("VELMORA_GRAB_DIR"))
        drawn.save(qEnvironmentVariable("VELMORA_GRAB_DIR")
                   + QStringLiteral("/limits-%1.png").arg(QTest::currentDataTag()));
    // Typing goes through the event loop, so this shows that the window still handles input after
    // drawing such values.
    m_form->bsSkinEdit2->clear();
    QTest::keyClicks(m_form->bsSkinEdit2, QStringLiteral("04"));
    QCOMPARE(m_form->bsSkinEdit2->text(), QStringLiteral("04"));
}

void TestChartItems::pieLabelsApart_data()
{
    QTest::addColumn<QString>("month");
    // The total of month 03 is 2,656,928.70. Class 7 has 0.8 per cent of it, a slice of about 3
    // degrees, and class 8 has 0.4 per cent, about 1.3 degrees; labels placed right at the middles
    // of these slices would lie on top of each other.
    QTest::newRow("thin classes") << QStringLiteral("03");
    QTest::newRow("negative totals and a 0") << QStringLiteral("04");
    QTest::newRow("one class") << QStringLiteral("06");
    QTest::newRow("empty month") << QStringLiteral("13");
}

void TestChartItems::pieLabelsApart()
{
    QFETCH(QString, month);
    query(month);
    QChart *chart = pieChart();
    auto labels = chart->findChild<PieLabels *>();
    QVERIFY(labels);
    auto pie = qobject_cast<QPieSeries *>(chart->series().first());
    QCOMPARE(pie->count(), 5);
    // Qt's own labels would meet; only ours are drawn.
    for (QPieSlice *slice : pie->slices())
        QVERIFY(!slice->isLabelVisible());
    QStringList expected;
    for (const ChartPoint &point : m_form->chartPoints()->points())
        expected << point.label;
    const QStringList texts = labels->texts();
    QCOMPARE(texts.size(), 5);
    // Only the start is compared here, because in a month without amounts the labels go on with
    // the sum. The exact texts follow below for months that have slices.
    for (int i = 0; i < 5; ++i)
        QVERIFY2(texts.at(i).startsWith(expected.at(i)), qPrintable(texts.at(i)));
    // A negative slice is drawn as large as a positive one: its label
    // carries the sign.
    if (m_form->chartPoints()->absoluteTotal() > 0) {
        // In month 04 the classes 5 and 8 are negative and get the " (-)"; class 7 with its 0 does
        // not.
        for (int i = 0; i < 5; ++i) {
            const bool negative = m_form->chartPoints()->at(i).amount < 0;
            QCOMPARE(texts.at(i), negative ? expected.at(i) + QStringLiteral(" (-)") : expected.at(i));
        }
    }
    const QList<QRectF> rects = labels->labelRects();
    const QRectF view(QPointF(0, 0), chart->size());
    for (int i = 0; i < 5; ++i)
        QVERIFY2(view.contains(rects.at(i)), qPrintable(texts.at(i)));
    QCOMPARE(overlaps(rects, texts), QStringList());

    if (m_form->chartPoints()->absoluteTotal() > 0) {
        // Beside the pie, not on it.
        const QRectF plot = chart->plotArea();
        const QPointF centre = plot.center();
        // The size of a pie is a fraction of the shorter side of the plot: 400 by 300 with a size
        // of 0.7 gives a radius of 105. The check takes the pie to be centred in the plot.
        const qreal radius = qMin(plot.width(), plot.height()) / 2 * pie->pieSize();
        for (int i = 0; i < 5; ++i) {
            const QRectF r = rects.at(i);
            // Clamping the centre to the rectangle gives the rectangle's point nearest to it. For
            // a centre of (100, 100) and a label from x 150 to 200 and y 90 to 110 that is (150,
            // 100), 50 away. A label lying over the centre gives a distance of 0 and fails.
            const QPointF nearest(qBound(r.left(), centre.x(), r.right()), qBound(r.top(), centre.y(), r.bottom()));
            QVERIFY2(QLineF(nearest, centre).length() > radius, qPrintable(texts.at(i)));
        }
    }
}

void TestChartItems::emptyMonthPie()
{
    query(QStringLiteral("13"));
    auto labels = pieChart()->findChild<PieLabels *>();
    QVERIFY(labels);
    // This pointer and the note's are read again after the second query, so the labels must hide
    // and show the same items rather than delete and create them.
    const QGraphicsEllipseItem *circle = labels->emptyCircle();
    QVERIFY(circle->isVisible());
    for (const QString &text : labels->texts())
        QVERIFY2(text.endsWith(QStringLiteral(" 0.00")), qPrintable(text));
    // The month has no entries at all, and the circle says so above the
    // labels.
    const QGraphicsSimpleTextItem *note = labels->emptyNote();
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("本月沒有分錄"));
    // The note's own rectangle starts at its own origin; it is brought into its parent's
    // coordinates before it is compared with the circle and the labels.
    const QRectF noteRect = note->mapRectToParent(note->boundingRect());
    QVERIFY(circle->rect().contains(noteRect.center()));
    QVERIFY(noteRect.bottom() <= labels->labelRects().first().top() + 0.5);
    // No slice border crosses the empty circle: no white pixel inside it.
    const QImage image = m_form->Chart2->grab().toImage();
    // Four pixels in from the edge, so that the smoothed outline and the background behind it do
    // not count as white.
    const QRectF inside = circle->rect().adjusted(4, 4, -4, -4);
    int white = 0;
    for (qreal y = inside.top(); y < inside.bottom(); y += 1)
        for (qreal x = inside.left(); x < inside.right(); x += 1) {
            // Points in the corners of the square lie outside the circle, where the white of the
            // chart may show, so the distance from the centre decides which ones count.
            const QPointF p(x, y);
            if (QLineF(p, inside.center()).length() < inside.width() / 2
                && pixelAt(image, m_form->Chart2, p) == QColor(Qt::white))
                ++white;
        }
    QCOMPARE(white, 0);

    // A month with amounts again: slices, and no circle.
    query(QStringLiteral("03"));
    QVERIFY(!circle->isVisible());
    QVERIFY(!note->isVisible());
    for (const QString &text : labels->texts())
        QVERIFY2(!text.endsWith(QStringLiteral(" 0.00")), qPrintable(text));
}

QTEST_MAIN(TestChartItems)
#include "tst_chartitems.moc"
