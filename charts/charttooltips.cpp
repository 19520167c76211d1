#include "charttooltips.h"

#include "amountformat.h"
#include "chartpointsmodel.h"

#include <QCursor>
#include <QToolTip>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

namespace {

QString amountText(double amount)
{
    return formatAmount(amount);
}

void show(const QString &plainText)
{
    // Rich text forced on and the text escaped, so that a name such as
    // "<b>" reads as typed.
    QToolTip::showText(QCursor::pos(), QStringLiteral("<qt>") + plainText.toHtmlEscaped() + QStringLiteral("</qt>"));
}

} // namespace

namespace ChartToolTips {

QString barText(const ChartPointsModel *model, int index)
{
    if (index < 0 || index >= model->count())
        return QString();
    const ChartPoint point = model->at(index);
    return point.label + QStringLiteral(": ") + amountText(point.amount);
}

QString sliceText(const ChartPointsModel *model, int index)
{
    if (index < 0 || index >= model->count())
        return QString();
    const ChartPoint point = model->at(index);
    return QStringLiteral("%1: %2 (%3%)")
        .arg(point.label, amountText(point.amount), QString::number(model->share(index) * 100.0, 'f', 1));
}

void attach(const ChartPointsModel *model, QChartView *barView, QChartView *pieView)
{
    if (auto *bars = qobject_cast<QBarSeries *>(barView->chart()->series().value(0))) {
        QObject::connect(bars, &QBarSeries::hovered, barView, [model](bool over, int index, QBarSet *) {
            if (over)
                show(barText(model, index));
            else
                QToolTip::hideText();
        });
    }
    if (auto *pie = qobject_cast<QPieSeries *>(pieView->chart()->series().value(0))) {
        QObject::connect(pie, &QPieSeries::hovered, pieView, [model, pie](QPieSlice *slice, bool over) {
            if (over)
                show(sliceText(model, pie->slices().indexOf(slice)));
            else
                QToolTip::hideText();
        });
    }
}

} // namespace ChartToolTips
