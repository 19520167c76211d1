#include "accessibility.h"

#include "chartpoints.h"
#include "frmvelmora.h"
#include "memorytable.h"
#include "zebdbgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

#include <cmath>

namespace {

struct Point
{
    QString label;
    double amount = 0;
};

// Bar categories hold escaped labels, made unique with zero-width spaces.
QString plainCategory(QString category)
{
    while (category.endsWith(QChar(0x200B)))
        category.chop(1);
    category.replace(QLatin1String("&lt;"), QLatin1String("<"));
    category.replace(QLatin1String("&gt;"), QLatin1String(">"));
    category.replace(QLatin1String("&quot;"), QLatin1String("\""));
    category.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return category;
}

QVector<Point> pointsOf(const QChart *chart)
{
    QVector<Point> points;
    QAbstractSeries *first = chart ? chart->series().value(0) : nullptr;
    if (auto *pie = qobject_cast<QPieSeries *>(first)) {
        for (const QPieSlice *slice : pie->slices())
            points.append({ChartPoints::labelOf(slice), ChartPoints::amountOf(slice)});
    } else if (auto *bars = qobject_cast<QBarSeries *>(first)) {
        if (bars->barSets().isEmpty())
            return points;
        const QBarSet *set = bars->barSets().first();
        const auto axes = chart->axes(Qt::Horizontal);
        auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
        for (int i = 0; i < set->count(); ++i)
            points.append({axis ? plainCategory(axis->at(i)) : QString(), set->at(i)});
    }
    return points;
}

void describe(QChartView *view)
{
    view->setAccessibleDescription(Accessibility::chartDescription(view->chart()));
}

void follow(QChartView *view)
{
    QAbstractSeries *first = view->chart()->series().value(0);
    if (auto *pie = qobject_cast<QPieSeries *>(first)) {
        QObject::connect(pie, &QPieSeries::added, view, [view] { describe(view); });
        QObject::connect(pie, &QPieSeries::removed, view, [view] { describe(view); });
        QObject::connect(pie, &QPieSeries::sumChanged, view, [view] { describe(view); });
    } else if (auto *bars = qobject_cast<QBarSeries *>(first)) {
        for (QBarSet *set : bars->barSets()) {
            QObject::connect(set, &QBarSet::valuesAdded, view, [view] { describe(view); });
            QObject::connect(set, &QBarSet::valuesRemoved, view, [view] { describe(view); });
            QObject::connect(set, &QBarSet::valueChanged, view, [view] { describe(view); });
        }
    }
    describe(view);
}

} // namespace

namespace Accessibility {

void attach(TFormVelmora *form)
{
    // The labels name the boxes; the buddy link also tells assistive tools
    // which label belongs to which box.
    form->bsSkinEdit1->setAccessibleName(form->bsSkinStdLabel1->text());
    form->bsSkinStdLabel1->setBuddy(form->bsSkinEdit1);
    form->bsSkinEdit2->setAccessibleName(form->bsSkinStdLabel3->text());
    form->bsSkinStdLabel3->setBuddy(form->bsSkinEdit2);

    form->zebdbgrid1->setAccessibleName(QStringLiteral("各類別金額"));
    form->Chart1->setAccessibleName(QStringLiteral("長條圖"));
    form->Chart2->setAccessibleName(QStringLiteral("圓餅圖"));
    follow(form->Chart1);
    follow(form->Chart2);
}

QString chartDescription(const QChart *chart)
{
    const QVector<Point> points = pointsOf(chart);
    if (points.isEmpty())
        return QStringLiteral("無資料");
    double total = 0;
    for (const Point &point : points)
        total += std::fabs(point.amount);
    const QLocale locale(QLocale::Chinese, QLocale::Taiwan);
    QStringList lines;
    for (const Point &point : points) {
        const double share = total > 0 ? 100.0 * std::fabs(point.amount) / total : 0.0;
        lines << QStringLiteral("%1: %2 (%3%)")
                     .arg(point.label, MemoryTable::displayText(MemoryTable::FieldType::Float, point.amount),
                          locale.toString(share, 'f', 1));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Accessibility
