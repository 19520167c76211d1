#include "charttooltips.h"

#include "amountformat.h"
#include "chartpointsmodel.h"

#include <QCursor>
#include <QHelpEvent>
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

// Rich text forced on and the text escaped, so that a name such as "<b>"
// reads as typed.
QString tipText(const QString &plainText)
{
    return QStringLiteral("<qt>") + plainText.toHtmlEscaped() + QStringLiteral("</qt>");
}

// The tooltip of the point under the pointer. It is shown as the pointer
// enters the point, and it is also the view's answer when Qt asks for a
// tooltip once the pointer has rested: the chart's scene would answer with
// none (no item of its own has one) and hide it.
class HoverTip : public QObject
{
public:
    explicit HoverTip(QChartView *view)
        : QObject(view)
        , m_viewport(view->viewport())
    {
        m_viewport->installEventFilter(this);
    }

    void show(const QString &plainText)
    {
        m_text = plainText;
        QToolTip::showText(QCursor::pos(), tipText(m_text), m_viewport);
    }

    void hide()
    {
        m_text.clear();
        QToolTip::hideText();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::ToolTip && !m_text.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tipText(m_text), m_viewport);
            return true;
        }
        return false;
    }

private:
    QWidget *m_viewport;
    QString m_text;
};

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

void attachBars(const ChartPointsModel *model, QChartView *barView)
{
    auto *bars = qobject_cast<QBarSeries *>(barView->chart()->series().value(0));
    if (!bars)
        return;
    auto *tip = new HoverTip(barView);
    QObject::connect(bars, &QBarSeries::hovered, tip, [model, tip](bool over, int index, QBarSet *) {
        if (over)
            tip->show(barText(model, index));
        else
            tip->hide();
    });
}

void attach(const ChartPointsModel *model, QChartView *barView, QChartView *pieView)
{
    attachBars(model, barView);
    auto *pie = qobject_cast<QPieSeries *>(pieView->chart()->series().value(0));
    if (!pie)
        return;
    auto *tip = new HoverTip(pieView);
    QObject::connect(pie, &QPieSeries::hovered, tip, [model, pie, tip](QPieSlice *slice, bool over) {
        if (over)
            tip->show(sliceText(model, pie->slices().indexOf(slice)));
        else
            tip->hide();
    });
}

} // namespace ChartToolTips
