/*
 * Keeps one label, arm and arrow head for each chart point, in three lists that share the point's
 * index. A change of the points runs rebuild, which makes these items anew and ends in place; a
 * new plot area or chart geometry runs place alone. place sizes the pie from the widest label,
 * sorts the labels into a right and a left column, lets spreadApart settle their heights and draws
 * the arrows. When the amounts total zero it hands over to placeEmpty instead.
 */
#include "pielabels.h"

#include "amountformat.h"
#include "chartpointsmodel.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QPen>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtMath>

#include <algorithm>

namespace {

const qreal Elbow = 4;
const qreal Edge = 2;
const qreal HeadSize = 3;
const qreal SmallestPieSize = 0.25;

QPointF direction(qreal degrees)
{
    // Pie angles run clockwise from twelve o'clock.
    const qreal radians = qDegreesToRadians(degrees);
    // Chart y grows downwards, hence the minus: 0 degrees gives (0, -1), straight up, and 90 gives
    // (1, 0), to the right.
    return QPointF(qSin(radians), -qCos(radians));
}

} // namespace

// Two passes: the first pushes centres down until neighbours are a height apart, the second pushes
// them back up from the bottom. Wishes 10, 12, 50 with height 10, top 0 and bottom 30 become 10,
// 20, 50 and then 5, 15, 25. The upward pass runs last, so labels that don't all fit keep their
// distance and the first ones rise above the top.
QVector<qreal> PieLabels::spreadApart(QVector<qreal> wished, qreal height, qreal top, qreal bottom)
{
    for (int i = 0; i < wished.size(); ++i) {
        const qreal lowest = i == 0 ? top + height / 2 : wished.at(i - 1) + height;
        wished[i] = qMax(wished.at(i), lowest);
    }
    for (int i = wished.size() - 1; i >= 0; --i) {
        const qreal highest = i == wished.size() - 1 ? bottom - height / 2 : wished.at(i + 1) - height;
        wished[i] = qMin(wished.at(i), highest);
    }
    return wished;
}

qreal PieLabels::pieSizeFor(qreal besides, qreal widest, qreal plotSide, qreal largest)
{
    // Doubled because `besides` is measured from the centre while the size is a diameter. With 100
    // pixels beside, a widest label of 40 and a side of 200 it gives 2 * (100 - 8 - 4 - 40) / 200
    // = 0.48; a label of 90 gives -0.02, raised to 0.25. `plotSide` must not be zero, and
    // `largest` not below SmallestPieSize.
    const qreal fitting = 2 * (besides - ArrowLength - Elbow - widest) / plotSide;
    return qBound(SmallestPieSize, fitting, largest);
}

PieLabels::PieLabels(ChartPointsModel *model, QChart *chart)
    : QObject(chart)
    , m_model(model)
    , m_chart(chart)
{
    auto pie = qobject_cast<QPieSeries *>(chart->series().value(0));
    // Read before the first place, which may overwrite the series' own size. The pie series must
    // therefore already be in the chart, or 0.7 is used.
    m_largestPieSize = pie ? pie->pieSize() : 0.7;
    m_emptyCircle = new QGraphicsEllipseItem(chart);
    m_emptyCircle->setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
    m_emptyCircle->setBrush(QColor(0xf0, 0xf0, 0xf0));
    // Below the arrows at 19 and the texts at 20, so the filled circle doesn't cover the note and
    // labels.
    m_emptyCircle->setZValue(18);
    m_emptyCircle->setVisible(false);
    m_emptyNote = new QGraphicsSimpleTextItem(chart);
    m_emptyNote->setZValue(20);
    m_emptyNote->setVisible(false);
    connect(model, &ChartPointsModel::pointsChanged, this, &PieLabels::rebuild);
    connect(chart, &QChart::plotAreaChanged, this, &PieLabels::place);
    connect(chart, &QGraphicsWidget::geometryChanged, this, &PieLabels::place);
    rebuild();
}

void PieLabels::setEmptyNote(const QString &note)
{
    if (note == m_emptyNote->text())
        return;
    m_emptyNote->setText(note);
    place();
}

QStringList PieLabels::texts() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *label : m_labels)
        texts << label->text();
    return texts;
}

QList<QRectF> PieLabels::labelRects() const
{
    QList<QRectF> rects;
    for (const QGraphicsSimpleTextItem *label : m_labels)
        rects << label->mapRectToParent(label->boundingRect());
    return rects;
}

void PieLabels::rebuild()
{
    qDeleteAll(m_labels);
    m_labels.clear();
    qDeleteAll(m_arms);
    m_arms.clear();
    qDeleteAll(m_heads);
    m_heads.clear();
    const QColor ink(0x40, 0x40, 0x40);
    QFont font = m_chart->font();
    font.setPointSize(7);
    m_emptyNote->setFont(font);
    // Without any amount there are no slices to point at: each label says
    // its 0 instead.
    const bool empty = m_model->count() > 0 && m_model->absoluteTotal() == 0;
    for (const ChartPoint &point : m_model->points()) {
        auto label = new QGraphicsSimpleTextItem(m_chart);
        label->setFont(font);
        if (empty)
            label->setText(point.label + QLatin1Char(' ') + formatAmount(point.amount));
        else
            label->setText(point.amount < 0 ? point.label + QStringLiteral(" (-)") : point.label);
        label->setZValue(20);
        m_labels << label;
        auto arm = new QGraphicsPathItem(m_chart);
        arm->setPen(QPen(ink));
        arm->setZValue(19);
        m_arms << arm;
        auto head = new QGraphicsPolygonItem(m_chart);
        head->setPen(Qt::NoPen);
        head->setBrush(ink);
        head->setZValue(19);
        m_heads << head;
    }
    place();
}

void PieLabels::place()
{
    // Only moves the items: this runs on every layout of the chart.
    m_emptyCircle->setVisible(false);
    m_emptyNote->setVisible(false);
    // Hidden first, so that an early return, or a label without a slice, leaves no arrow from the
    // last layout behind.
    for (QGraphicsItem *item : m_arms)
        item->setVisible(false);
    for (QGraphicsItem *item : m_heads)
        item->setVisible(false);
    auto pie = qobject_cast<QPieSeries *>(m_chart->series().value(0));
    if (!pie || m_labels.isEmpty())
        return;

    const QRectF plot = m_chart->plotArea();
    const QRectF bounds = QRectF(QPointF(0, 0), m_chart->size()).adjusted(Edge, Edge, -Edge, -Edge);
    const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                         plot.top() + plot.height() * pie->verticalPosition());
    const qreal plotSide = qMin(plot.width(), plot.height());
    if (plotSide <= 0)
        return;
    qreal widest = 0;
    qreal lineHeight = 0;
    for (const QGraphicsSimpleTextItem *label : m_labels) {
        widest = qMax(widest, label->boundingRect().width());
        lineHeight = qMax(lineHeight, label->boundingRect().height());
    }

    if (m_model->absoluteTotal() == 0) {
        // An earlier layout may have shrunk the pie to fit its labels.
        if (pie->pieSize() != m_largestPieSize)
            pie->setPieSize(m_largestPieSize);
        placeEmpty(centre, plotSide / 2 * m_largestPieSize);
        return;
    }

    // The pie as large as it may be with the widest label beside it.
    const qreal besides = qMin(centre.x() - bounds.left(), bounds.right() - centre.x());
    const qreal size = pieSizeFor(besides, widest, plotSide, m_largestPieSize);
    if (!qFuzzyCompare(pie->pieSize(), size))
        pie->setPieSize(size);
    const qreal radius = plotSide / 2 * size;

    // Where each slice's arrow ends, and on which side its label goes.
    struct Wish
    {
        int index;
        QPointF rim;
        QPointF armEnd;
    };
    QVector<Wish> right;
    QVector<Wish> left;
    // Label i belongs to slice i; the loop ends with the shorter list, should the two differ in
    // length.
    for (int i = 0; i < m_labels.size() && i < pie->count(); ++i) {
        const QPieSlice *slice = pie->slices().at(i);
        // The middle of the slice decides its side: one starting at 150 and spanning 80 degrees
        // has its middle at 190 and goes left.
        const qreal angle = slice->startAngle() + slice->angleSpan() / 2;
        const QPointF toward = direction(angle);
        const Wish wish{i, centre + toward * radius, centre + toward * (radius + ArrowLength)};
        (angle < 180 ? right : left).append(wish);
    }
    for (QVector<Wish> *side : {&right, &left}) {
        // spreadApart needs the wishes from the top down, while slices on the left run clockwise
        // from the bottom up.
        std::sort(side->begin(), side->end(), [](const Wish &a, const Wish &b) { return a.armEnd.y() < b.armEnd.y(); });
        QVector<qreal> wished;
        for (const Wish &wish : *side)
            wished << wish.armEnd.y();
        const QVector<qreal> centres = spreadApart(wished, lineHeight, bounds.top(), bounds.bottom());
        const bool onRight = side == &right;
        for (int k = 0; k < side->size(); ++k) {
            const Wish &wish = side->at(k);
            QGraphicsSimpleTextItem *label = m_labels.at(wish.index);
            const QSizeF text = label->boundingRect().size();
            // A column beside the pie, clear of it.
            const qreal column = onRight ? centre.x() + radius + ArrowLength + Elbow
                                         : centre.x() - radius - ArrowLength - Elbow - text.width();
            const qreal x = qBound(bounds.left(), column, bounds.right() - text.width());
            label->setPos(x, centres.at(k) - text.height() / 2);

            QPainterPath path(wish.rim);
            path.lineTo(wish.armEnd);
            path.lineTo(onRight ? x : x + text.width(), centres.at(k));
            m_arms.at(wish.index)->setPath(path);
            m_arms.at(wish.index)->setVisible(true);
            // The arm is ArrowLength long, so this is a unit vector again. The head has its tip on
            // the rim and its base 6 pixels further out, 6 wide.
            const QPointF toward = (wish.armEnd - wish.rim) / ArrowLength;
            const QPointF across(-toward.y(), toward.x());
            m_heads.at(wish.index)
                ->setPolygon(QPolygonF({wish.rim, wish.rim + toward * 2 * HeadSize + across * HeadSize,
                                        wish.rim + toward * 2 * HeadSize - across * HeadSize}));
            m_heads.at(wish.index)->setVisible(true);
        }
    }
}

void PieLabels::placeEmpty(const QPointF &centre, qreal radius)
{
    m_emptyCircle->setRect(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)));
    m_emptyCircle->setVisible(true);
    // A copy, so the note put in front never gets into m_labels, whose items rebuild deletes.
    QList<QGraphicsSimpleTextItem *> lines = m_labels;
    if (!m_emptyNote->text().isEmpty()) {
        m_emptyNote->setVisible(true);
        lines.prepend(m_emptyNote);
    }
    qreal height = 0;
    for (const QGraphicsSimpleTextItem *label : lines)
        height += label->boundingRect().height();
    const QRectF bounds = QRectF(QPointF(0, 0), m_chart->size()).adjusted(Edge, Edge, -Edge, -Edge);
    // The stack is centred on the circle: four lines of 12 around a centre at 100 start at 76. A
    // stack that would begin above the chart starts at its top edge instead.
    qreal y = qMax(bounds.top(), centre.y() - height / 2);
    for (QGraphicsSimpleTextItem *label : lines) {
        const QSizeF text = label->boundingRect().size();
        label->setPos(qBound(bounds.left(), centre.x() - text.width() / 2, bounds.right() - text.width()), y);
        y += text.height();
    }
}
