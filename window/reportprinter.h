#pragma once

#include <QRectF>
#include <QString>
#include <QtCharts/QChartView>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QT_CHARTS_USE_NAMESPACE
#endif

class QPainter;
class QPrinter;
class QTableView;
class QWidget;

// One page with what the window shows: a heading, the table, and both
// charts drawn as vectors, so that they print sharp at any resolution.
class ReportPrinter
{
public:
    ReportPrinter(const QTableView *table, QChartView *barChart, QChartView *pieChart);

    void setHeading(const QString &caption, const QString &subtitle);
    QString caption() const { return m_caption; }
    QString subtitle() const { return m_subtitle; }

    // Paints the page into `page` (device coordinates of the painter).
    void paint(QPainter *painter, const QRectF &page) const;
    void print(QPrinter *printer) const;
    // The platform's print dialog, behind a preview of the page.
    void preview(QWidget *parent) const;

private:
    void paintTable(QPainter *painter, const QRectF &area) const;
    static void paintChart(QPainter *painter, QChartView *view, const QRectF &area);

    const QTableView *m_table;
    QChartView *m_barChart;
    QChartView *m_pieChart;
    QString m_caption;
    QString m_subtitle;
};
