#pragma once

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QList>
#include <QRectF>
#include <QString>
#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

struct DrawnText
{
    QString text;
    QRectF rect; // in scene coordinates
};

// Every text drawn in the scene whose box `where` accepts, as the scene
// holds it, however it is drawn.
template<typename Where>
QList<DrawnText> drawnTexts(QChartView *view, Where where)
{
    QList<DrawnText> texts;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (!item->isVisible() || !where(item->sceneBoundingRect()))
            continue;
        QString text;
        if (auto rich = dynamic_cast<QGraphicsTextItem *>(item))
            text = rich->toPlainText();
        else if (auto plain = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            text = plain->text();
        if (!text.trimmed().isEmpty())
            texts.append({text, item->sceneBoundingRect()});
    }
    return texts;
}

// The texts below the chart's plot area, where the category labels are.
inline QList<DrawnText> textsBelowPlot(QChartView *view)
{
    QChart *chart = view->chart();
    const qreal plotBottom = chart->mapToScene(chart->plotArea().bottomLeft()).y();
    return drawnTexts(view, [plotBottom](const QRectF &box) { return box.top() >= plotBottom - 1; });
}

// The texts left of the plot area, where the value axis' labels are.
inline QList<DrawnText> textsLeftOfPlot(QChartView *view)
{
    QChart *chart = view->chart();
    const qreal plotLeft = chart->mapToScene(chart->plotArea().topLeft()).x();
    return drawnTexts(view, [plotLeft](const QRectF &box) { return box.right() <= plotLeft + 1; });
}
