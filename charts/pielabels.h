#pragma once

#include <QList>
#include <QObject>
#include <QVector>
#include <QtCharts/QChart>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class ChartPointsModel;
class QGraphicsEllipseItem;
class QGraphicsPathItem;
class QGraphicsPolygonItem;
class QGraphicsSimpleTextItem;

// The labels of the pie's slices, laid out so that they never meet: each
// joined to its slice by an 8-pixel arrow, then a line to a column beside
// the pie (right of it for the right half, left for the left half), where
// labels of thin neighbours are pushed apart. The pie shrinks when the
// widest label would not fit beside it. A pie without any amount is drawn
// as an empty circle with every label and its 0 inside it, as no slice
// has a size to point at, under a note when one is set. A negative
// amount's label ends in "(-)", as its slice is drawn the same as a
// positive one's but for its hatching.
class PieLabels : public QObject
{
    Q_OBJECT
public:
    PieLabels(ChartPointsModel *model, QChart *chart);

    static constexpr int ArrowLength = 8;

    // Centres of labels `height` high, as near their wishes (in order from
    // the top) as they can be without two meeting, all between `top` and
    // `bottom` where they fit there.
    static QVector<qreal> spreadApart(QVector<qreal> wished, qreal height, qreal top, qreal bottom);
    // The pie's size (a part of the plot's side, `plotSide`) that leaves
    // `besides` pixels from its centre room for the widest label and its
    // arrow: never above `largest`, nor below a quarter of the side.
    static qreal pieSizeFor(qreal besides, qreal widest, qreal plotSide, qreal largest);

    // The labels' texts and their places in chart coordinates.
    QStringList texts() const;
    QList<QRectF> labelRects() const;
    // The circle drawn for a pie without any amount; hidden otherwise.
    const QGraphicsEllipseItem *emptyCircle() const { return m_emptyCircle; }
    // A line shown first in the empty circle (none when empty).
    void setEmptyNote(const QString &note);
    const QGraphicsSimpleTextItem *emptyNote() const { return m_emptyNote; }

private:
    void rebuild();
    void place();
    void placeEmpty(const QPointF &centre, qreal radius);

    ChartPointsModel *m_model;
    QChart *m_chart;
    qreal m_largestPieSize;
    QList<QGraphicsSimpleTextItem *> m_labels;
    QList<QGraphicsPathItem *> m_arms;
    QList<QGraphicsPolygonItem *> m_heads;
    QGraphicsEllipseItem *m_emptyCircle = nullptr;
    QGraphicsSimpleTextItem *m_emptyNote = nullptr;
};
