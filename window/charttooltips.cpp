/*
 * Shows a tooltip at the mouse pointer while it is over a bar or slice, and hides it when the
 * pointer leaves. The text builders take labels and signed amounts from ChartPoints and return
 * plain text; escaping is left to show().
 */
#include "charttooltips.h"

#include "chartpoints.h"
#include "memorytable.h"

#include <QCursor>
#include <QToolTip>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

namespace {

QString amountText(double amount)
{
    return MemoryTable::displayText(MemoryTable::FieldType::Float, amount);
}

void show(const QString &plainText)
{
    // Rich text forced on and the text escaped, so that a name such as
    // "<b>" reads as typed.
    QToolTip::showText(QCursor::pos(), QStringLiteral("<qt>") + plainText.toHtmlEscaped() + QStringLiteral("</qt>"));
}

} // namespace

namespace ChartToolTips {

QString barText(QChart *chart, int index)
{
    auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    QBarSet *set = bars ? bars->barSets().value(0) : nullptr;
    // A chart without a bar series or set, or an index outside the set, gives an empty text.
    if (!set || index < 0 || index >= set->count())
        return QString();
    return ChartPoints::barLabel(chart, index) + QStringLiteral(": ") + amountText(set->at(index));
}

QString sliceText(const QObject *object)
{
    auto *slice = qobject_cast<const QPieSlice *>(object);
    if (!slice)
        return QString();
    // The share is of the slices' unsigned sizes: amounts of 30 and -10 give 75.0% and 25.0%,
    // though the second amount is shown as negative.
    const double share = slice->percentage() * 100.0;
    // All three values go in with one arg() call, so a "%2" inside a label is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2 (%3%)")
        .arg(ChartPoints::labelOf(slice), amountText(ChartPoints::amountOf(slice)),
             QString::number(share, 'f', 1));
}

void attach(QChartView *barView, QChartView *pieView)
{
    QChart *barChart = barView->chart();
    if (auto *bars = qobject_cast<QBarSeries *>(barChart->series().value(0))) {
        QObject::connect(bars, &QBarSeries::hovered, barView, [barChart](bool over, int index, QBarSet *) {
            if (over)
                show(barText(barChart, index));
            else
                QToolTip::hideText();
        });
    }
    if (auto *pie = qobject_cast<QPieSeries *>(pieView->chart()->series().value(0))) {
        QObject::connect(pie, &QPieSeries::hovered, pieView, [](QPieSlice *slice, bool over) {
            if (over)
                show(sliceText(slice));
            else
                QToolTip::hideText();
        });
    }
}

} // namespace ChartToolTips
