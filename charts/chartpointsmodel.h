#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// One point of the charts: a category's label as the user typed it (plain
// text, never markup) and its signed amount.
struct ChartPoint
{
    QString label;
    double amount = 0;

    bool operator==(const ChartPoint &other) const { return label == other.label && amount == other.amount; }
};

// The points the last Query gave and the period of the last Query that
// succeeded. The bars, the pie, their tooltips, what a screen reader says
// of the charts and the printout all read them from here.
class ChartPointsModel : public QObject
{
    Q_OBJECT
public:
    explicit ChartPointsModel(QObject *parent = nullptr);

    QVector<ChartPoint> points() const { return m_points; }
    int count() const { return m_points.size(); }
    ChartPoint at(int index) const { return m_points.value(index); }
    // The sum of the amounts without their sign, which the pie divides.
    double absoluteTotal() const;
    // The part of absoluteTotal() that point `index` takes, 0 to 1.
    double share(int index) const;

    // The period of the last Query, succeeded or not: the points and the
    // grid's amounts are its own. Null before the first Query.
    QString lastQueryPeriod() const { return m_lastQueryPeriod; }

    void clear();
    void append(const ChartPoint &point);
    void setLastQueryPeriod(const QString &period);

signals:
    // After every change of the points.
    void pointsChanged();
    void lastQueryPeriodChanged(const QString &period);

private:
    QVector<ChartPoint> m_points;
    QString m_lastQueryPeriod;
};
