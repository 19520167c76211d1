#include "chartpoints.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

namespace {

const char LabelProperty[] = "pointLabel";
const char AmountProperty[] = "pointAmount";
const char BarLabelsProperty[] = "pointLabels";

QBarCategoryAxis *categoryAxis(QChart *chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
}

void fitValueAxis(QChart *chart, QBarSet *set)
{
    const auto axes = chart->axes(Qt::Vertical);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
    if (!axis)
        return;
    double low = 0;
    double high = 0;
    for (int i = 0; i < set->count(); ++i) {
        low = qMin(low, set->at(i));
        high = qMax(high, set->at(i));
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

} // namespace

namespace ChartPoints {

void clear(QChart *chart)
{
    QAbstractSeries *first = chart->series().value(0);
    if (auto *bars = qobject_cast<QBarSeries *>(first)) {
        for (QBarSet *set : bars->barSets()) {
            set->remove(0, set->count());
            set->setProperty(BarLabelsProperty, QStringList());
        }
        if (QBarCategoryAxis *axis = categoryAxis(chart))
            axis->clear();
        if (!bars->barSets().isEmpty())
            fitValueAxis(chart, bars->barSets().first());
    } else if (auto *pie = qobject_cast<QPieSeries *>(first)) {
        pie->clear();
    }
}

void addBar(QChart *chart, double value, const QString &label)
{
    auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    if (!bars || bars->barSets().isEmpty())
        return;
    QBarSet *set = bars->barSets().first();
    if (QBarCategoryAxis *axis = categoryAxis(chart)) {
        // Categories must be unique; two rows with the same label still
        // get a bar each.
        QString category = label.toHtmlEscaped();
        while (axis->categories().contains(category))
            category += QChar(0x200B);
        axis->append(category);
    }
    set->append(value);
    set->setProperty(BarLabelsProperty, set->property(BarLabelsProperty).toStringList() << label);
    fitValueAxis(chart, set);
}

void addSlice(QChart *chart, double value, const QString &label)
{
    auto *pie = qobject_cast<QPieSeries *>(chart->series().value(0));
    if (!pie)
        return;
    auto *slice = new QPieSlice(label.toHtmlEscaped(), qAbs(value));
    slice->setProperty(LabelProperty, label);
    slice->setProperty(AmountProperty, value);
    pie->append(slice);
    slice->setLabelVisible(true);
    spreadLabels(pie);
    QFont font = slice->labelFont();
    font.setPointSize(7);
    slice->setLabelFont(font);
    // A pie has no negative slices: a negative total keeps its size but is
    // hatched, so that it does not read as a positive share.
    if (value < 0) {
        QBrush brush = slice->brush();
        brush.setStyle(Qt::BDiagPattern);
        slice->setBrush(brush);
    }
}

QString barLabel(QChart *chart, int index)
{
    auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    QBarSet *set = bars ? bars->barSets().value(0) : nullptr;
    return set ? set->property(BarLabelsProperty).toStringList().value(index) : QString();
}

QString labelOf(const QObject *point)
{
    return point ? point->property(LabelProperty).toString() : QString();
}

double amountOf(const QObject *point)
{
    return point ? point->property(AmountProperty).toDouble() : 0.0;
}

} // namespace ChartPoints
