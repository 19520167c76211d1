#pragma once

#include <QString>
#include <QVector>

// A series of measurements of one quantity, printed as its median with the
// smallest and largest value, so that the spread shows with the figure.
class Figures
{
public:
    void add(double value) { m_values.append(value); }
    int count() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }

    double median() const;
    double min() const;
    double max() const;

    // "12.3 [11.8..13.0] n=9" with the given decimals.
    QString text(int decimals = 1) const;

private:
    QVector<double> m_values;
};
