#include "accessibility.h"

#include "chartaccessible.h"
#include "chartpoints.h"
#include "frmvelmora.h"
#include "memorytable.h"
#include "zebdbgrid.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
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
    // Each change is an event a screen reader may speak.
    const QString description = Accessibility::chartDescription(view->chart());
    if (view->accessibleDescription() != description)
        view->setAccessibleDescription(description);
}

// A Query changes every point of a chart one at a time; the description
// follows once the changes are over, once per chart.
QTimer *describingTimer(QChartView *view)
{
    auto timer = new QTimer(view);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, view, [view] { describe(view); });
    return timer;
}

// The view deletes its chart in its own destructor, and the series signal
// as they go; the timer, a child of the view, is still there then, and
// goes with the view before it could fire.
void follow(QChartView *view)
{
    QTimer *timer = describingTimer(view);
    QAbstractSeries *first = view->chart()->series().value(0);
    if (auto *pie = qobject_cast<QPieSeries *>(first)) {
        QObject::connect(pie, &QPieSeries::added, view, [timer] { timer->start(); });
        QObject::connect(pie, &QPieSeries::removed, view, [timer] { timer->start(); });
        QObject::connect(pie, &QPieSeries::sumChanged, view, [timer] { timer->start(); });
    } else if (auto *bars = qobject_cast<QBarSeries *>(first)) {
        for (QBarSet *set : bars->barSets()) {
            QObject::connect(set, &QBarSet::valuesAdded, view, [timer] { timer->start(); });
            QObject::connect(set, &QBarSet::valuesRemoved, view, [timer] { timer->start(); });
            QObject::connect(set, &QBarSet::valueChanged, view, [timer] { timer->start(); });
        }
    }
    describe(view);
}

QAccessibleInterface *windowPartFactory(const QString &className, QObject *object)
{
    // Qt 5 names the class with its namespace.
    if (className == QLatin1String(QChartView::staticMetaObject.className()))
        return new ChartAccessible(static_cast<QWidget *>(object));
    // The window's panels are plain frames, which Qt would present as
    // window frames.
    if (className == QLatin1String("QFrame")) {
        auto panel = static_cast<QWidget *>(object);
        auto form = qobject_cast<TFormVelmora *>(panel->window());
        if (!form)
            return nullptr;
        return new QAccessibleWidget(panel, panel == form->bsSkinPanel3 ? QAccessible::StatusBar : QAccessible::Grouping);
    }
    return nullptr;
}

// Qt keeps the factory for the life of the process; the library may be
// unloaded before that.
struct FactoryInstalled
{
    FactoryInstalled() { QAccessible::installFactory(windowPartFactory); }
    ~FactoryInstalled() { QAccessible::removeFactory(windowPartFactory); }
};

void announce(TFormVelmora *form, const QString &error)
{
    form->bsSkinPanel3->setAccessibleName(Accessibility::querySummary(form, error));
    // A failed Query is announced by its message box.
    if (!error.isEmpty())
        return;
    QAccessibleEvent event(form->bsSkinPanel3, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace

namespace Accessibility {

void install()
{
    static const FactoryInstalled installed;
}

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

    form->bsSkinPanel1->setAccessibleName(QStringLiteral("查詢條件"));
    form->bsSkinPanel2->setAccessibleName(QStringLiteral("查詢結果"));
    form->bsSkinPanel4->setAccessibleName(QStringLiteral("左窗格"));
    form->bsSkinPanel5->setAccessibleName(QStringLiteral("右窗格"));
    form->bsSkinPanel3->setAccessibleName(QStringLiteral("尚未查詢"));
    QObject::connect(form, &TFormVelmora::queryFinished, form,
                     [form](const QString &error) { announce(form, error); });
}

QString querySummary(TFormVelmora *form, const QString &error)
{
    if (!error.isEmpty())
        return QStringLiteral("查詢失敗：%1").arg(error);
    // Read from the table without moving its cursor, which the grid follows.
    const QAbstractItemModel *table = form->zebdbgrid1->model();
    QStringList totals;
    for (int row = 0; row < table->rowCount(); ++row) {
        totals << QStringLiteral("%1%2 %3").arg(table->index(row, 0).data().toString(),
                                               table->index(row, 1).data().toString(),
                                               table->index(row, 2).data().toString());
    }
    const QString period = TFormVelmora::periodText(form->bsSkinEdit1->text(), form->bsSkinEdit2->text());
    return QStringLiteral("%1 查詢完成：%2").arg(period, totals.join(QStringLiteral("；")));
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
