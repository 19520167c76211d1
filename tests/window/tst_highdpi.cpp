#include "chartpointsmodel.h"
#include "drawntexts.h"
#include "ledgerwindow.h"
#include "memorytable.h"
#include "pielabels.h"
#include "zebdbgrid.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QtCharts/QChartView>
#include <QtTest>

#include <cmath>

namespace {

// QLineEdit keeps this much space between its contents rectangle and the text.
const int LineEditHorizontalMargin = 2;
const int LineEditVerticalMargin = 1;

int advance(const QFontMetricsF &metrics, const QString &text)
{
    return int(std::ceil(metrics.horizontalAdvance(text)));
}

int lineHeight(const QFontMetricsF &metrics)
{
    return int(std::ceil(metrics.height()));
}

// Every place in the window where a text could be cut, with the space it
// has and the space it needs.
struct Fit
{
    QString where;
    QSize room;
    QSize needed;
};

QVector<Fit> textFits(TFormVelmora *form)
{
    QVector<Fit> fits;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            const QFontMetricsF metrics(label->font());
            fits.append({label->objectName(), label->contentsRect().size(),
                         QSize(advance(metrics, label->text()), lineHeight(metrics))});
        }
    }
    for (QLineEdit *edit : {form->bsSkinEdit1, form->bsSkinEdit2}) {
        // The widest text the box takes: as many digits as it holds.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        const QRect contents = edit->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
        const QSize room = contents.size() - QSize(2 * LineEditHorizontalMargin, 2 * LineEditVerticalMargin);
        // The boxes take years and months: what must show is the digits'
        // ink, the line box around them may lose a blank pixel.
        const QFontMetricsF metrics(edit->font());
        const QString digits(edit->maxLength(), QLatin1Char('0'));
        fits.append({edit->objectName(), room,
                     QSize(advance(metrics, digits), int(std::ceil(metrics.tightBoundingRect(digits).height())))});
    }
    {
        QPushButton *button = form->bsSkinButton1;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetricsF metrics(button->font());
        fits.append(
            {button->objectName(), contents.size(), QSize(advance(metrics, button->text()), lineHeight(metrics))});
    }

    Tzebdbgrid *grid = form->zebdbgrid1;
    QHeaderView *header = grid->horizontalHeader();
    const int headerMargin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    // Every row in view, none cut at the bottom.
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        fits.append({QStringLiteral("row %1").arg(row),
                     QSize(1, grid->viewport()->height() - grid->rowViewportPosition(row)),
                     QSize(1, grid->rowHeight(row))});
    }
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const QFontMetricsF titleMetrics(header->font());
        fits.append(
            {QStringLiteral("title %1").arg(column), QSize(header->sectionSize(column), header->height()),
             QSize(advance(titleMetrics, grid->columnTitle(column)) + 2 * headerMargin, lineHeight(titleMetrics))});
        const QFontMetricsF metrics(grid->font());
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString text = grid->model()->index(row, column).data().toString();
            fits.append({QStringLiteral("cell %1,%2").arg(row).arg(column),
                         QSize(grid->columnWidth(column), grid->rowHeight(row)),
                         QSize(advance(metrics, text) + 2 * cellMargin, lineHeight(metrics))});
        }
    }
    return fits;
}

// What of the grid's title row and rows is not wholly in view.
QString gridRowsOutOfView(Tzebdbgrid *grid)
{
    QStringList out;
    QHeaderView *titles = grid->horizontalHeader();
    if (!titles->isVisible() || titles->height() < titles->sizeHint().height())
        out << QStringLiteral("title row %1 high, needs %2").arg(titles->height()).arg(titles->sizeHint().height());
    const QRect view = grid->viewport()->rect();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        if (!view.contains(cell))
            out << QStringLiteral("row %1 at %2..%3 of 0..%4")
                       .arg(row)
                       .arg(cell.top())
                       .arg(cell.bottom())
                       .arg(view.bottom());
    }
    if (grid->verticalScrollBar()->maximum() > 0)
        out << QStringLiteral("the rows scroll");
    return out.join(QStringLiteral("; "));
}

} // namespace

class TestHighDpi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void textsFit();
    void chartsDrawAtScreenResolution();
    void gridShowsEveryRow();
    void pieLabelsApart();

private:
    std::unique_ptr<LedgerWindow> m_window;
    double m_scale = 2.0;
};

void TestHighDpi::initTestCase()
{
    m_scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    m_window = std::make_unique<LedgerWindow>();
    QVERIFY2(m_window->setUp(), qPrintable(m_window->ledger.lastOutput()));
    // The widest amount an accountant will see in a month's class total.
    QVERIFY(
        m_window->ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (7, '2024/03/20', '7101', 987654321.99);")));
    m_window->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form.get()));
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(m_window->form->devicePixelRatioF(), m_scale);

    if (qEnvironmentVariableIsSet("VELMORA_GRAB_DIR")) {
        m_window->form->grab().save(QStringLiteral("%1/window-%2.png")
                                        .arg(qEnvironmentVariable("VELMORA_GRAB_DIR"))
                                        .arg(qRound(m_scale * 100)));
    }
}

void TestHighDpi::cleanupTestCase()
{
    m_window.reset();
}

void TestHighDpi::textsFit()
{
    QStringList cut;
    for (const Fit &fit : textFits(m_window->form.get())) {
        if (fit.room.width() < fit.needed.width() || fit.room.height() < fit.needed.height())
            cut << QStringLiteral("%1: room %2x%3, text %4x%5")
                       .arg(fit.where)
                       .arg(fit.room.width())
                       .arg(fit.room.height())
                       .arg(fit.needed.width())
                       .arg(fit.needed.height());
    }
    // The category labels are drawn by the window under each bar; each is
    // there whole and inside the chart.
    QChartView *bars = m_window->form->Chart1;
    const QRectF chartRect = bars->chart()->mapRectToScene(bars->chart()->rect());
    const QList<DrawnText> drawn = textsBelowPlot(bars);
    const QVector<ChartPoint> points = m_window->form->chartPoints()->points();
    QCOMPARE(points.size(), 5);
    for (const ChartPoint &point : points) {
        const bool whole = std::any_of(drawn.cbegin(), drawn.cend(), [&](const DrawnText &text) {
            return text.text == point.label && chartRect.contains(text.rect);
        });
        if (!whole)
            cut << QStringLiteral("the bar chart's label %1").arg(point.label);
    }
    // The amounts beside the value axis, whole: Qt Charts ends a label it
    // cuts with "..." (Qt 5) or "…" (Qt 6).
    const QList<DrawnText> amounts = textsLeftOfPlot(bars);
    if (!std::any_of(amounts.cbegin(), amounts.cend(), [](const DrawnText &text) { return text.text == "0"; }))
        cut << QStringLiteral("the bar chart's value axis has no label 0");
    for (const DrawnText &text : amounts)
        if (text.text.contains(QStringLiteral("...")) || text.text.contains(QChar(0x2026)))
            cut << QStringLiteral("the bar chart's value label %1").arg(text.text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    for (QAbstractAxis *axis : bars->chart()->axes(Qt::Vertical))
        if (axis->labelsTruncated())
            cut << QStringLiteral("a label of the bar chart's value axis");
#endif
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestHighDpi::chartsDrawAtScreenResolution()
{
    // A chart drawn at logical size and scaled up would be blurred: the
    // image that the window's own copy action (Ctrl+C on the chart) puts on
    // the clipboard must have a device pixel per screen pixel.
    TFormVelmora *form = m_window->form.get();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    for (QChartView *view : {form->Chart1, form->Chart2}) {
        QApplication::clipboard()->clear();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), (QSizeF(view->size()) * m_scale).toSize());
        // The chart as it is drawn, not an empty or other picture.
        const QImage drawn = view->grab().toImage();
        QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
    }
}

void TestHighDpi::pieLabelsApart()
{
    // 7 holds nearly all of the month: 4, 5 and 6 are thin neighbours, and
    // so is 8 on the other side of the top.
    QChart *chart = m_window->form->Chart2->chart();
    auto labels = chart->findChild<PieLabels *>();
    QVERIFY(labels);
    const QStringList texts = labels->texts();
    const QList<QRectF> rects = labels->labelRects();
    QCOMPARE(rects.size(), 5);
    const QRectF view(QPointF(0, 0), chart->size());
    QStringList wrong;
    for (int i = 0; i < rects.size(); ++i) {
        if (!view.contains(rects.at(i)))
            wrong << texts.at(i) + QStringLiteral(" out of view");
        for (int j = i + 1; j < rects.size(); ++j) {
            const QRectF common = rects.at(i).intersected(rects.at(j));
            if (common.width() > 0.5 && common.height() > 0.5)
                wrong << QStringLiteral("%1 and %2").arg(texts.at(i), texts.at(j));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void TestHighDpi::gridShowsEveryRow()
{
    // A window of its own, to see it before any Query too.
    LedgerWindow window;
    QVERIFY2(window.setUp(), qPrintable(window.ledger.lastOutput()));
    window.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
    Tzebdbgrid *grid = window.form->zebdbgrid1;
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(gridRowsOutOfView(grid), QString());
    // The Query walks the table to its last row; the first must stay in view.
    window.query(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(grid->model()->index(0, 2).data(Qt::EditRole).toDouble(), 1234567.89);
    QCOMPARE(gridRowsOutOfView(grid), QString());
}

int main(int argc, char *argv[])
{
    // 200 % unless a run asks for another scale.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    // Qt 5's offscreen platform picks 12 points, which no desktop uses;
    // measure with the 9 points that desktops (and Qt 6 here) give.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QFont font = QApplication::font();
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    TestHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
