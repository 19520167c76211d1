/*
 * Opens the detail window for a row of the grid, from the grid's action, a double click on a chart
 * point, or Enter on a chart. All three end in openRow(), which checks the row, runs both queries
 * on the connection's thread and shows either the window or the error. The charts know only a
 * point's index and label, so rowForPoint() first finds the row that has that label now.
 */
#include "classdetailgestures.h"

#include "accountbreakdown.h"
#include "chartpointsmodel.h"
#include "classdetailquery.h"
#include "classdetailwindow.h"
#include "databasewait.h"
#include "frmvelmora.h"
#include "memorytable.h"
#include "sqldataset.h"
#include "twelvemonths.h"
#include "zebdbgrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

namespace {

// Tied to a block, so the normal cursor is back before openRow() shows a message box or the
// window.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The first two columns joined with nothing between, so "12" and "Rent" give "12Rent". Rows and
// chart points are matched by this text.
QString rowLabel(const MemoryTable *table, int row)
{
    return table->data(table->index(row, 0), Qt::EditRole).toString()
         + table->data(table->index(row, 1), Qt::EditRole).toString();
}

} // namespace

ClassDetailGestures::ClassDetailGestures(TFormVelmora *form)
    : QObject(form)
    , m_form(form)
    , m_query(std::make_unique<ClassDetailQuery>(form->SQLDataSet1->sqlConnection()))
{

    // The grid: a menu entry with a key of its own. Enter is the window's
    // default button (the Query) and the grid's other keys edit rows.
    m_gridAction = new QAction(QStringLiteral("科目明細與近十二個月..."), form->zebdbgrid1);
    m_gridAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The key works only while the grid itself has the focus, so elsewhere in the window it stays
    // free.
    m_gridAction->setShortcutContext(Qt::WidgetShortcut);
    m_gridAction->setShortcutVisibleInContextMenu(true);
    form->zebdbgrid1->addAction(m_gridAction);
    connect(m_gridAction, &QAction::triggered, this, &ClassDetailGestures::openCurrentRow);

    connect(form, &TFormVelmora::queryFinished, this, &ClassDetailGestures::updateGridAction);
    connect(form->CDS_TMP, &MemoryTable::cursorMoved, this, &ClassDetailGestures::updateGridAction);
    connect(form->CDS_TMP, &QAbstractItemModel::rowsRemoved, this, &ClassDetailGestures::updateGridAction);
    connect(form->CDS_TMP, &QAbstractItemModel::modelReset, this, &ClassDetailGestures::updateGridAction);
    connect(form->CDS_TMP, &QAbstractItemModel::dataChanged, this, &ClassDetailGestures::updateGridAction);
    // No signal has come yet, so the first state is set by hand.
    updateGridAction();

    // The charts: a double click on a point, Enter on the focused chart.
    const ChartPointsModel *points = form->chartPoints();
    if (auto bars = qobject_cast<QBarSeries *>(form->Chart1->chart()->series().value(0))) {
        connect(bars, &QBarSeries::doubleClicked, this,
                [this, points](int index, QBarSet *) { openRow(rowForPoint(index, points->at(index).label)); });
    }
    if (auto pie = qobject_cast<QPieSeries *>(form->Chart2->chart()->series().value(0))) {
        connect(pie, &QPieSeries::doubleClicked, this, [this, pie, points](QPieSlice *slice) {
            const int index = pie->slices().indexOf(slice);
            openRow(rowForPoint(index, points->at(index).label));
        });
    }
    form->Chart1->installEventFilter(this);
    form->Chart2->installEventFilter(this);
}

// Defined here, where ClassDetailQuery is a complete type, as unique_ptr needs to delete it.
ClassDetailGestures::~ClassDetailGestures() = default;

void ClassDetailGestures::updateGridAction()
{
    m_gridAction->setEnabled(hasPeriodAmount(m_form->CDS_TMP->recNo()));
}

// Needs a finished period, a row in range, an amount that is not null (0 is enough) and a point
// with the row's label. A row added or renamed since the Query has no such point and is refused.
bool ClassDetailGestures::hasPeriodAmount(int row) const
{
    const MemoryTable *table = m_form->CDS_TMP;
    if (m_form->lastQueryPeriod().isNull() || row < 0 || row >= table->rowCount()
        || table->data(table->index(row, 2), Qt::EditRole).isNull())
        return false;
    // The Query drew a point for every row it reached.
    const QString label = rowLabel(table, row);
    for (const ChartPoint &point : m_form->chartPoints()->points()) {
        if (point.label == label)
            return true;
    }
    return false;
}

// The index is tried first because labels may repeat: with rows A, B, B and index 2, a search
// alone would stop at row 1. If rows have shifted, the first row with the label is taken; -1 means
// none, and openRow() ignores it.
int ClassDetailGestures::rowForPoint(int index, const QString &label) const
{
    const MemoryTable *table = m_form->CDS_TMP;
    if (index >= 0 && index < table->rowCount() && rowLabel(table, index) == label)
        return index;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (rowLabel(table, row) == label)
            return row;
    }
    return -1;
}

void ClassDetailGestures::openCurrentRow()
{
    openRow(m_form->CDS_TMP->recNo());
}

void ClassDetailGestures::openRow(int row)
{
    const MemoryTable *table = m_form->CDS_TMP;
    const QString period = m_form->lastQueryPeriod();
    if (!hasPeriodAmount(row))
        return;
    // Code and name are copied out before the wait, so the job on the other thread does not touch
    // the table.
    const QString code = table->data(table->index(row, 0), Qt::EditRole).toString();
    const QString name = table->data(table->index(row, 1), Qt::EditRole).toString();

    struct Views
    {
        AccountBreakdown::Result accounts;
        QVector<TwelveMonths::Month> months;
        QString error;
        bool ok = false;
    };
    std::optional<Views> views;
    {
        WaitCursor wait;
        // On the connection's thread, as the Query runs.
        ClassDetailQuery *query = m_query.get();
        views = m_form->databaseWait()->run([=] {
            // The job fills a value of its own, which hides the outer one, and hands it back by
            // return; the threads do not write to shared results.
            Views views;
            // If the accounts fail, the months are not asked for, and the first error is the one
            // kept.
            views.ok = query->accounts(period, code, &views.accounts, &views.error)
                    && query->twelveMonths(period, code, &views.months, &views.error);
            return views;
        });
    }
    // An empty optional means the wait gave no result; its message then takes the same path as a
    // query's error.
    if (!views)
        views = Views{{}, {}, m_form->databaseWait()->message(), false};
    if (!views->ok) {
        if (m_form->isVisible())
            QMessageBox::critical(m_form, m_form->windowTitle(), views->error);
        return;
    }
    ClassDetailWindow window(code, name, period, views->accounts, views->months, m_form);
    window.exec();
}

// Lists the points in a menu at the chart's centre, so one can be chosen without a mouse.
void ClassDetailGestures::choosePoint(QWidget *chartView)
{
    auto view = qobject_cast<QChartView *>(chartView);
    QStringList labels;
    // Both charts draw the same points.
    for (const ChartPoint &point : m_form->chartPoints()->points())
        labels << point.label;
    if (!view || labels.isEmpty() || m_form->lastQueryPeriod().isNull())
        return;

    QMenu menu(view);
    menu.setObjectName(QStringLiteral("pointMenu"));
    for (int i = 0; i < labels.size(); ++i) {
        // A label's "&" is text, not a mnemonic.
        QAction *action = menu.addAction(QString(labels.at(i)).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The position is kept with the action, so two points with the same label remain separate
        // choices.
        action->setData(i);
    }
    menu.setActiveAction(menu.actions().first());
    QAction *chosen = menu.exec(view->mapToGlobal(view->rect().center()));
    if (chosen) {
        const int index = chosen->data().toInt();
        // The label comes from the list the menu was built from, so the choice is matched by what
        // the user saw. Closing the menu without a choice gives null and opens nothing.
        openRow(rowForPoint(index, labels.at(index)));
    }
}

bool ClassDetailGestures::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto key = static_cast<QKeyEvent *>(event);
        // Enter on the keypad carries this modifier; without the mask it would not count as a
        // plain Enter. With Ctrl or Shift held, the key is left to the chart view.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            choosePoint(qobject_cast<QWidget *>(watched));
            // The key is used up even when no menu opens, so it does not go on to the window's
            // default button and start a Query.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
