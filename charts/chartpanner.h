#pragma once

#include <QObject>
#include <QPoint>

class QEvent;

#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

// Pans a zoomable chart: drag with the middle button, or Shift and the
// left button; the left button alone keeps drawing the zoom rectangle.
class ChartPanner : public QObject
{
    Q_OBJECT
public:
    explicit ChartPanner(QChartView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QChartView *m_view;
    QPoint m_last;
    bool m_panning = false;
};
