#include "categorylabelfit.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QtCharts/QBarCategoryAxis>

namespace {

// Bar labels turn aslant when one is wider than its bar's share of the
// plot, so that none is cut or left out.
void slantLabelsThatDoNotFit(QChart *chart, QBarCategoryAxis *axis)
{
    if (axis->count() == 0)
        return;
    const double room = chart->plotArea().width() / axis->count();
    QTextDocument label; // the chart draws labels as rich text
    label.setDocumentMargin(0);
    label.setDefaultFont(axis->labelsFont());
    double widest = 0;
    for (const QString &category : axis->categories()) {
        label.setHtml(category);
        widest = qMax(widest, label.idealWidth());
    }
    // A little space between neighbours.
    const int angle = widest + QFontMetricsF(axis->labelsFont()).averageCharWidth() > room ? -45 : 0;
    if (axis->labelsAngle() != angle)
        axis->setLabelsAngle(angle);
}

} // namespace

namespace CategoryLabelFit {

void attach(QChart *chart)
{
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        if (auto categories = qobject_cast<QBarCategoryAxis *>(axis)) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
            // Qt Charts sizes the label row for Latin text and would cut the
            // taller Chinese labels even where they fit.
            categories->setTruncateLabels(false);
#endif
            auto fit = [chart, categories] { slantLabelsThatDoNotFit(chart, categories); };
            QObject::connect(categories, &QBarCategoryAxis::categoriesChanged, chart, fit);
            QObject::connect(chart, &QChart::plotAreaChanged, categories, fit);
        }
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    // The amounts' column is sized a few pixels short for some label sets
    // and would lose the last digits of "1,500,000,000"; whole, the labels
    // reach into the chart's left margin, which has room for them.
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
        axis->setTruncateLabels(false);
#endif
}

} // namespace CategoryLabelFit
