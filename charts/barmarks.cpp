#include "barmarks.h"

#include "chartpointsmodel.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QValueAxis>

namespace {

const qreal Padding = 2;
const qreal HeadSize = 4;

} // namespace

BarMarks::BarMarks(ChartPointsModel *model, QChart *chart)
    : QObject(chart)
    , m_model(model)
    , m_chart(chart)
{
    connect(model, &ChartPointsModel::pointsChanged, this, &BarMarks::rebuild);
    connect(chart, &QChart::plotAreaChanged, this, &BarMarks::place);
    // Zooming and panning change the axes' ranges, not the plot area.
    for (QAbstractAxis *axis : chart->axes()) {
        if (auto values = qobject_cast<QValueAxis *>(axis))
            connect(values, &QValueAxis::rangeChanged, this, &BarMarks::place);
        if (auto categories = qobject_cast<QBarCategoryAxis *>(axis))
            connect(categories, &QBarCategoryAxis::rangeChanged, this, &BarMarks::place);
    }
    rebuild();
}

QList<QRectF> BarMarks::markRects() const
{
    QList<QRectF> rects;
    for (const Mark &mark : m_marks)
        rects << (mark.box->isVisible() ? mark.box->rect() : QRectF());
    return rects;
}

QList<QPointF> BarMarks::arrowStarts() const
{
    QList<QPointF> starts;
    for (const Mark &mark : m_marks)
        starts << mark.arrow->line().p1();
    return starts;
}

void BarMarks::rebuild()
{
    for (const Mark &mark : m_marks)
        delete mark.box; // with its text
    for (const Mark &mark : m_marks) {
        delete mark.arrow;
        delete mark.head;
    }
    m_marks.clear();
    const QPen line(QColor(0x40, 0x40, 0x40));
    for (int i = 0; i < m_model->count(); ++i) {
        Mark mark;
        mark.box = new QGraphicsRectItem(m_chart);
        mark.box->setPen(QPen(QColor(0x80, 0x80, 0x80)));
        mark.box->setBrush(QColor(0xff, 0xff, 0xe1));
        mark.box->setZValue(20);
        mark.text = new QGraphicsSimpleTextItem(mark.box);
        // Full label on hover, for a mark cut to its bar's width.
        mark.box->setToolTip(m_model->at(i).label);
        mark.arrow = new QGraphicsLineItem(m_chart);
        mark.arrow->setPen(line);
        mark.arrow->setZValue(20);
        mark.head = new QGraphicsPolygonItem(m_chart);
        mark.head->setPen(Qt::NoPen);
        mark.head->setBrush(line.color());
        mark.head->setZValue(20);
        m_marks << mark;
    }
    place();
}

void BarMarks::place()
{
    QAbstractSeries *series = m_chart->series().value(0);
    if (!series)
        return;
    const QRectF plot = m_chart->plotArea();
    const qreal slotWidth = m_marks.isEmpty() ? 0
                                              : m_chart->mapToPosition(QPointF(1, 0), series).x()
                                                    - m_chart->mapToPosition(QPointF(0, 0), series).x();
    QFont font = m_chart->font();
    font.setPointSize(8);
    const QFontMetricsF metrics(font);
    for (int i = 0; i < m_marks.size(); ++i) {
        const Mark &mark = m_marks.at(i);
        const double amount = m_model->at(i).amount;
        const QPointF end = m_chart->mapToPosition(QPointF(i, amount), series);
        // A bar scrolled or zoomed out of view has no mark.
        const bool inView = end.x() >= plot.left() && end.x() <= plot.right();
        mark.box->setVisible(inView);
        mark.arrow->setVisible(inView);
        mark.head->setVisible(inView);
        if (!inView)
            continue;

        // The label, cut to its bar's slot so that neighbours never meet.
        const qreal room = qMax<qreal>(slotWidth - 2 * Padding - 4, metrics.averageCharWidth() * 2);
        const QString text = metrics.elidedText(m_model->at(i).label, Qt::ElideRight, room);
        mark.text->setFont(font);
        mark.text->setText(text);
        const QSizeF size(metrics.horizontalAdvance(text) + 2 * Padding, metrics.height() + 2 * Padding);

        // Up from the top of a bar of 0 or more, down from the bottom of a
        // negative one; a bar that runs out of the plot is marked at the
        // plot's edge, and the box stays inside the plot.
        const bool up = amount >= 0;
        const qreal tip = qBound(plot.top(), end.y(), plot.bottom());
        qreal boxEdge = up ? tip - ArrowLength : tip + ArrowLength;
        qreal top = up ? boxEdge - size.height() : boxEdge;
        top = qBound(plot.top(), top, plot.bottom() - size.height());
        const qreal left = qBound(plot.left(), end.x() - size.width() / 2, plot.right() - size.width());
        const QRectF box(QPointF(left, top), size);
        mark.box->setRect(box);
        mark.text->setPos(box.topLeft() + QPointF(Padding, Padding));
        boxEdge = up ? box.bottom() : box.top();
        mark.arrow->setLine(QLineF(QPointF(end.x(), tip), QPointF(end.x(), boxEdge)));
        // The arrow's head at the bar.
        const qreal back = up ? -2 * HeadSize : 2 * HeadSize;
        mark.head->setPolygon(QPolygonF(
            {QPointF(end.x(), tip), QPointF(end.x() - HeadSize, tip + back), QPointF(end.x() + HeadSize, tip + back)}));
    }
}
