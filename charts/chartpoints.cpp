#include "chartpoints.h"

#include "chartpointsmodel.h"
#include "valueaxisticks.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <cmath>

namespace {

QBarCategoryAxis *categoryAxis(QChart *chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
}

void fitValueAxis(QChart *chart, QBarSet *set, const QVector<ChartPoint> &points)
{
    const auto axes = chart->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
    if (!axis)
        return;
    QVector<double> amounts;
    for (const ChartPoint &point : points)
        amounts << point.amount;
    ValueAxisTicks::apply(axis, amounts);
    // Amounts near the largest double can be beyond the range, where Qt
    // Charts' own arithmetic overflows and the bar is not drawn: such a
    // bar ends at the edge it runs out of.
    for (int i = 0; i < set->count(); ++i) {
        const double shown = qBound(axis->min(), set->at(i), axis->max());
        if (shown != set->at(i))
            set->replace(i, shown);
    }
}

void showBars(QChart *chart, const QVector<ChartPoint> &points)
{
    auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    if (!bars || bars->barSets().isEmpty())
        return;
    QBarSet *set = bars->barSets().first();
    set->remove(0, set->count());
    QBarCategoryAxis *axis = categoryAxis(chart);
    if (axis) {
        // Charts show text as markup. Categories must be unique; two rows
        // with the same label still get a bar each.
        QStringList categories;
        for (const ChartPoint &point : points) {
            QString category = point.label.toHtmlEscaped();
            while (categories.contains(category))
                category += QChar(0x200B);
            categories << category;
        }
        axis->setCategories(categories);
    }
    for (const ChartPoint &point : points)
        set->append(point.amount);
    fitValueAxis(chart, set, points);
}

void showSlices(QChart *chart, const QVector<ChartPoint> &points)
{
    auto *pie = qobject_cast<QPieSeries *>(chart->series().value(0));
    if (!pie)
        return;
    pie->clear();
    // Slices near the largest double would add up to infinity, and Qt's
    // pie divides by the sum: then they are drawn in parts of the largest.
    double sum = 0;
    double largest = 0;
    for (const ChartPoint &point : points) {
        sum += std::fabs(point.amount);
        largest = std::fmax(largest, std::fabs(point.amount));
    }
    const double unit = std::isfinite(sum) ? 1.0 : largest;
    for (const ChartPoint &point : points) {
        auto *slice = new QPieSlice(point.label.toHtmlEscaped(), std::fabs(point.amount) / unit);
        pie->append(slice);
        // A slice of 0 has no area; its border would be a stray white
        // line from the centre.
        if (point.amount == 0)
            slice->setPen(Qt::NoPen);
        // A pie has no negative slices: a negative total keeps its size but
        // is hatched, so that it does not read as a positive share.
        if (point.amount < 0) {
            QBrush brush = slice->brush();
            brush.setStyle(Qt::BDiagPattern);
            slice->setBrush(brush);
        }
    }
}

} // namespace

namespace ChartPoints {

void attach(ChartPointsModel *model, QChart *barChart, QChart *pieChart)
{
    auto show = [model, barChart, pieChart] {
        showBars(barChart, model->points());
        if (pieChart)
            showSlices(pieChart, model->points());
    };
    QObject::connect(model, &ChartPointsModel::pointsChanged, barChart, show);
    show();
}

} // namespace ChartPoints
