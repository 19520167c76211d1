#include "windowactions.h"

#include "chartactions.h"
#include "frmvelmora.h"
#include "gridclipboard.h"
#include "reportprinter.h"
#include "zebdbgrid.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

WindowActions::WindowActions(TFormVelmora *form)
    : QObject(form)
    , m_form(form)
{
    // Ctrl+C belongs to whichever of grid and charts has the focus; the
    // boxes and the grid's cell editor keep their own.
    m_copyTable = newAction(QStringLiteral("複製"), QKeySequence::Copy, Qt::WidgetShortcut, form->zebdbgrid1);
    connect(m_copyTable, &QAction::triggered, this, [form] { GridClipboard::copy(form->zebdbgrid1); });
    m_copyBarChart = newAction(QStringLiteral("複製圖表為圖片"), QKeySequence::Copy, Qt::WidgetShortcut, form->Chart1);
    connect(m_copyBarChart, &QAction::triggered, this, [form] { ChartActions::copyImage(form->Chart1); });
    m_copyPieChart = newAction(QStringLiteral("複製圖表為圖片"), QKeySequence::Copy, Qt::WidgetShortcut, form->Chart2);
    connect(m_copyPieChart, &QAction::triggered, this, [form] { ChartActions::copyImage(form->Chart2); });

    m_print = newAction(QStringLiteral("列印..."), QKeySequence::Print, Qt::WindowShortcut, form);
    connect(m_print, &QAction::triggered, this, &WindowActions::print);
    m_query = newAction(QStringLiteral("重新查詢"), QKeySequence(Qt::Key_F5), Qt::WindowShortcut, form);
    connect(m_query, &QAction::triggered, form->bsSkinButton1, &QPushButton::click);

    form->Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form->Chart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showMenu(m_form->Chart1, pos, m_copyBarChart); });
    form->Chart2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form->Chart2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showMenu(m_form->Chart2, pos, m_copyPieChart); });
    // The grid's own menu lists the actions added to it after its editing ones.
    form->zebdbgrid1->addAction(m_print);
    form->zebdbgrid1->addAction(m_query);
}

QAction *WindowActions::newAction(const QString &text, const QKeySequence &keys, Qt::ShortcutContext context,
                                  QWidget *owner)
{
    auto action = new QAction(text, owner);
    action->setShortcut(keys);
    action->setShortcutContext(context);
    // Some styles hide shortcuts in context menus; these menus are where
    // the keys are learnt.
    action->setShortcutVisibleInContextMenu(true);
    owner->addAction(action);
    return action;
}

void WindowActions::showMenu(QWidget *widget, const QPoint &pos, QAction *copy)
{
    QMenu menu(widget);
    menu.addAction(copy);
    menu.addAction(m_print);
    menu.addAction(m_query);
    // Scroll areas (grid, chart views) report the position in their viewport.
    auto area = qobject_cast<QAbstractScrollArea *>(widget);
    menu.exec((area ? area->viewport() : widget)->mapToGlobal(pos));
}

QString WindowActions::reportSubtitle() const
{
    const QString period = m_form->lastQueryPeriod();
    return period.isNull() ? QStringLiteral("尚未查詢") : QStringLiteral("查詢期間 %1").arg(period);
}

void WindowActions::print()
{
    ReportPrinter printer(m_form->zebdbgrid1, m_form->Chart1, m_form->Chart2);
    printer.setHeading(m_form->windowTitle(), reportSubtitle());
    printer.preview(m_form);
}
