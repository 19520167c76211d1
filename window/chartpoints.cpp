#include "chartpoints.h"

#include "chartpointsmodel.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

namespace {

QBarCategoryAxis *categoryAxis(QChart *chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
}

void fitValueAxis(QChart *chart, const QVector<ChartPoint> &points)
{
    const auto axes = chart->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
    if (!axis)
        return;
    double low = 0;
    double high = 0;
    for (const ChartPoint &point : points) {
        low = qMin(low, point.amount);
        high = qMax(high, point.amount);
    }
    if (low == high)
        high = low + 1;
    axis->setRange(low, high);
    axis->applyNiceNumbers();
}

// Thin neighbouring slices would put their labels on one spot: each one
// after a thin slice gets a longer arm, so the labels stack outwards.
void spreadLabels(QPieSeries *pie)
{
    const double armLength = 0.08;
    const double thin = 0.04;
    int run = 0;
    for (QPieSlice *slice : pie->slices()) {
        run = slice->percentage() < thin ? run + 1 : 0;
        slice->setLabelArmLengthFactor(armLength + 0.2 * qMax(0, run - 1));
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
    fitValueAxis(chart, points);
}

void showSlices(QChart *chart, const QVector<ChartPoint> &points)
{
    auto *pie = qobject_cast<QPieSeries *>(chart->series().value(0));
    if (!pie)
        return;
    pie->clear();
    for (const ChartPoint &point : points) {
        auto *slice = new QPieSlice(point.label.toHtmlEscaped(), qAbs(point.amount));
        pie->append(slice);
        slice->setLabelVisible(true);
        QFont font = slice->labelFont();
        font.setPointSize(7);
        slice->setLabelFont(font);
        // A pie has no negative slices: a negative total keeps its size but
        // is hatched, so that it does not read as a positive share.
        if (point.amount < 0) {
            QBrush brush = slice->brush();
            brush.setStyle(Qt::BDiagPattern);
            slice->setBrush(brush);
        }
    }
    spreadLabels(pie);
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
