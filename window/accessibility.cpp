#include "accessibility.h"

#include "amountformat.h"
#include "chartaccessible.h"
#include "chartpointsmodel.h"
#include "databasewait.h"
#include "frmvelmora.h"
#include "pielabels.h"
#include "querystatus.h"
#include "zebdbgrid.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QtCharts/QChartView>

namespace {

// A Query changes the points one at a time; the charts' descriptions
// follow once the changes are over, one change per chart.
void followPoints(TFormVelmora *form)
{
    const ChartPointsModel *model = form->chartPoints();
    QPointer<QChartView> bars = form->Chart1;
    QPointer<QChartView> pie = form->Chart2;
    auto describe = [model, bars, pie] {
        // Each change is an event a screen reader may speak.
        const QString description = Accessibility::chartDescription(model);
        for (QChartView *view : {bars.data(), pie.data()}) {
            if (view && view->accessibleDescription() != description)
                view->setAccessibleDescription(description);
        }
    };
    auto timer = new QTimer(form);
    timer->setSingleShot(true);
    timer->setInterval(0);
    // A Query that waits for the server clears the points first: the reader
    // hears the charts once it is over.
    const DatabaseWait *wait = form->databaseWait();
    QObject::connect(timer, &QTimer::timeout, form, [describe, wait] {
        if (!wait->isWaiting())
            describe();
    });
    QObject::connect(model, &ChartPointsModel::pointsChanged, timer, [timer] { timer->start(); });
    QObject::connect(wait, &DatabaseWait::waitingChanged, timer, [timer](bool waiting) {
        if (!waiting)
            timer->start();
    });
    describe();
}

QAccessibleInterface *windowPartFactory(const QString &className, QObject *object)
{
    // Qt 5 names the class with its namespace.
    if (className == QLatin1String(QChartView::staticMetaObject.className()))
        return new ChartAccessible(static_cast<QWidget *>(object));
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("statusLine"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    // The panels of this window and of the detail window are plain frames,
    // which Qt would present as window frames.
    if (className == QLatin1String("QFrame") && object->metaObject() == &QFrame::staticMetaObject) {
        auto panel = static_cast<QWidget *>(object);
        if (panel->isWindow() || !qobject_cast<QDialog *>(panel->window()))
            return nullptr;
        auto form = qobject_cast<TFormVelmora *>(panel->window());
        return new QAccessibleWidget(panel, form && panel == form->bsSkinPanel3 ? QAccessible::StatusBar
                                                                                : QAccessible::Grouping);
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

void announce(TFormVelmora *form, QueryStatus *status, const QString &error)
{
    const bool noEntries = error.isEmpty() && !form->lastQueryFoundEntries();
    form->pieLabels()->setEmptyNote(noEntries ? Accessibility::noEntriesText() : QString());
    // A failed Query is announced by its message box; the line keeps the
    // message for when the box is gone.
    if (!error.isEmpty()) {
        status->show(Accessibility::querySummary(form, error), QString(), true);
        return;
    }
    const QString period = TFormVelmora::periodText(form->bsSkinEdit1->text(), form->bsSkinEdit2->text());
    QString shown =
        QStringLiteral("查詢期間 %1　%2 讀取").arg(period, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    if (noEntries)
        shown += QStringLiteral("　") + Accessibility::noEntriesText();
    status->show(shown, Accessibility::querySummary(form, error));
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
    followPoints(form);

    form->bsSkinPanel1->setAccessibleName(QStringLiteral("查詢條件"));
    form->bsSkinPanel2->setAccessibleName(QStringLiteral("查詢結果"));
    form->bsSkinPanel4->setAccessibleName(QStringLiteral("左窗格"));
    form->bsSkinPanel5->setAccessibleName(QStringLiteral("右窗格"));
    form->bsSkinPanel3->setAccessibleName(QStringLiteral("查詢狀態"));
    auto status = new QueryStatus(form->bsSkinPanel3);
    status->show(QStringLiteral("尚未查詢"), QString(), true);
    QObject::connect(form, &TFormVelmora::queryFinished, form,
                     [form, status](const QString &error) { announce(form, status, error); });
}

QueryStatus *queryStatus(TFormVelmora *form)
{
    return form->bsSkinPanel3->findChild<QueryStatus *>();
}

QString noEntriesText()
{
    return QStringLiteral("本月沒有分錄");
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
    if (!form->lastQueryFoundEntries())
        return QStringLiteral("%1 查詢完成：%2").arg(period, noEntriesText());
    return QStringLiteral("%1 查詢完成：%2").arg(period, totals.join(QStringLiteral("；")));
}

QString chartDescription(const ChartPointsModel *model)
{
    if (model->count() == 0)
        return QStringLiteral("無資料");
    const QLocale locale(QLocale::Chinese, QLocale::Taiwan);
    QStringList lines;
    for (int i = 0; i < model->count(); ++i) {
        const ChartPoint point = model->at(i);
        lines << QStringLiteral("%1: %2 (%3%)")
                     .arg(point.label, formatAmount(point.amount), locale.toString(model->share(i) * 100.0, 'f', 1));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Accessibility
