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

// Every text drawn in the scene below the chart's plot area, where the
// category labels are: as the scene holds it, however it is drawn.
inline QList<DrawnText> textsBelowPlot(QChartView *view)
{
    QChart *chart = view->chart();
    const qreal plotBottom = chart->mapToScene(chart->plotArea().bottomLeft()).y();
    QList<DrawnText> texts;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (!item->isVisible() || item->sceneBoundingRect().top() < plotBottom - 1)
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
