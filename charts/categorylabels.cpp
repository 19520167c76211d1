#include "categorylabels.h"

#include "chartpointsmodel.h"

#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTextOption>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QValueAxis>

#include <cmath>

namespace {

// Between the axis line and the top of the labels, as Qt leaves it for its own.
const qreal Gap = 6;

QBarCategoryAxis *categoryAxis(QChart *chart)
{
    const auto axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
}

} // namespace

CategoryLabels::CategoryLabels(ChartPointsModel *model, QChart *chart)
    : QObject(chart)
    , m_model(model)
    , m_chart(chart)
    , m_baseMargins(chart->margins())
{
    if (QBarCategoryAxis *axis = categoryAxis(chart)) {
        axis->setLabelsVisible(false);
        connect(axis, &QBarCategoryAxis::rangeChanged, this, &CategoryLabels::place);
    }
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical)) {
        if (auto values = qobject_cast<QValueAxis *>(axis))
            connect(values, &QValueAxis::rangeChanged, this, &CategoryLabels::place);
    }
    connect(model, &ChartPointsModel::pointsChanged, this, &CategoryLabels::rebuild);
    connect(chart, &QChart::plotAreaChanged, this, &CategoryLabels::place);
    rebuild();
}

void CategoryLabels::rebuild()
{
    qDeleteAll(m_labels);
    m_labels.clear();
    QBarCategoryAxis *axis = categoryAxis(m_chart);
    if (!axis)
        return;
    for (int i = 0; i < m_model->count(); ++i) {
        auto label = new QGraphicsTextItem(m_chart);
        label->setFont(axis->labelsFont());
        label->setDefaultTextColor(axis->labelsBrush().color());
        label->document()->setDocumentMargin(0);
        label->setPlainText(m_model->at(i).label);
        m_labels << label;
    }
    place();
}

void CategoryLabels::place()
{
    QAbstractSeries *series = m_chart->series().value(0);
    if (!series)
        return;
    const QRectF plot = m_chart->plotArea();
    const qreal slotWidth = m_labels.size() < 1 ? 0
                                                : m_chart->mapToPosition(QPointF(1, 0), series).x()
                                                      - m_chart->mapToPosition(QPointF(0, 0), series).x();
    qreal tallest = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        QGraphicsTextItem *label = m_labels.at(i);
        const qreal middle = m_chart->mapToPosition(QPointF(i, 0), series).x();
        // A bar scrolled or zoomed out of view has no label.
        const bool inView = middle >= plot.left() && middle <= plot.right();
        label->setVisible(inView);
        if (!inView)
            continue;
        // Whole on one line where it fits its slot, else wrapped within it.
        label->setTextWidth(-1);
        if (label->boundingRect().width() > slotWidth - 2 && slotWidth > 2) {
            label->setTextWidth(slotWidth - 2);
            QTextOption option = label->document()->defaultTextOption();
            option.setAlignment(Qt::AlignHCenter);
            label->document()->setDefaultTextOption(option);
        }
        const QRectF box = label->boundingRect();
        label->setPos(std::round(middle - box.width() / 2), plot.bottom() + Gap);
        tallest = qMax(tallest, box.height());
    }

    // The room under the plot the labels need; changing it lays the chart
    // out again, which comes back here with the same room.
    const int room = m_labels.isEmpty() ? 0 : int(std::ceil(tallest + Gap));
    if (room != m_room) {
        m_room = room;
        m_chart->setMargins(m_baseMargins + QMargins(0, 0, 0, room));
    }
}
