#include "zebdbgrid.h"

#include "amountformat.h"
#include "gridaccessible.h"
#include "indicatorheader.h"
#include "memorytable.h"
#include "zebracelldelegate.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTimer>

Tzebdbgrid::Tzebdbgrid(QWidget *parent)
    : QTableView(parent)
    , m_zebraFontColor(palette().color(QPalette::WindowText))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Tab moves between cells; Ctrl+Tab and Ctrl+Shift+Tab leave the grid,
    // as they leave Qt's own widgets that take Tab.
    setTabKeyNavigation(true);
    setItemDelegate(new ZebraCellDelegate(this));
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // The button over the indicator column selects every cell; readers
    // would find it without a name.
    if (auto corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        corner->setAccessibleName(QStringLiteral("全選"));

    GridAccessible::install();
    m_focusReport = new QTimer(this);
    m_focusReport->setSingleShot(true);
    m_focusReport->setInterval(0);
    connect(m_focusReport, &QTimer::timeout, this, [this] {
        // The reader is not told again of the cell it has: the table's
        // cursor may walk away under the keyboard and come back (a Query
        // puts it back on the user's row). While reports are held (the
        // window waits for the database) the last one is kept for later.
        if (m_reportsHeld)
            m_reportHeld = true;
        else if (hasFocus() && currentIndex() != m_reportedFocus)
            reportFocusedCell();
    });

    m_indicator = new IndicatorHeader(this);
    m_indicator->markOf = [this](int row) {
        if (row != currentIndex().row())
            return IndicatorHeader::Mark::None;
        if (m_table && m_table->state() == MemoryTable::State::Edit)
            return IndicatorHeader::Mark::Editing;
        if (m_table && m_table->state() == MemoryTable::State::Insert)
            return IndicatorHeader::Mark::Inserting;
        return IndicatorHeader::Mark::Current;
    };
    setVerticalHeader(m_indicator);
    updateRowHeight();

    // The keys are handled by keyPressEvent, which knows whether a cell
    // editor is open; the menu only names them. These actions belong to no
    // widget but the menu while it is open, and Qt never fires the shortcut
    // of an action that only a context menu holds, so Escape and the arrow
    // keys keep working inside the menu.
    auto menuEntry = [this](const QString &text, const QKeySequence &keys) {
        auto action = new QAction(text, this);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
        return action;
    };
    m_appendAction = menuEntry(QStringLiteral("新增一列"), QKeySequence(Qt::Key_Down));
    m_insertAction = menuEntry(QStringLiteral("插入一列"), QKeySequence(Qt::Key_Insert));
    m_deleteAction = menuEntry(QStringLiteral("刪除此列"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_cancelAction = menuEntry(QStringLiteral("取消修改"), QKeySequence(Qt::Key_Escape));
    m_nextControlAction = menuEntry(QStringLiteral("移到下一個控制項"), QKeySequence(Qt::CTRL | Qt::Key_Tab));
    m_previousControlAction = menuEntry(QStringLiteral("移到上一個控制項"),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    connect(m_appendAction, &QAction::triggered, this, &Tzebdbgrid::appendRecord);
    connect(m_insertAction, &QAction::triggered, this, &Tzebdbgrid::insertRecord);
    connect(m_deleteAction, &QAction::triggered, this, &Tzebdbgrid::deleteRecord);
    connect(m_cancelAction, &QAction::triggered, this, &Tzebdbgrid::cancelRecord);
    connect(m_nextControlAction, &QAction::triggered, this, [this] { leave(true); });
    connect(m_previousControlAction, &QAction::triggered, this, [this] { leave(false); });
    updateActions();
}

void Tzebdbgrid::setZebra(bool on)
{
    m_zebra = on;
    viewport()->update();
}

void Tzebdbgrid::setZebraColor(const QColor &color)
{
    m_zebraColor = color;
    viewport()->update();
}

void Tzebdbgrid::setZebraFontColor(const QColor &color)
{
    m_zebraFontColor = color;
    viewport()->update();
}

void Tzebdbgrid::setRowsToFit(int rows)
{
    m_rowsToFit = rows;
    updateRowHeight();
}

void Tzebdbgrid::updateRowHeight()
{
    int height = fontMetrics().height() + 6;
    if (m_rowsToFit > 0) {
        int room = contentsRect().height();
        if (horizontalHeader()->isVisibleTo(this))
            room -= horizontalHeader()->sizeHint().height();
        if (horizontalScrollBar()->isVisibleTo(this))
            room -= horizontalScrollBar()->sizeHint().height();
        // Never below the text's own line: then the rows scroll instead.
        height = qMax(qMin(height, room / m_rowsToFit), fontMetrics().height());
    }
    m_indicator->setMinimumSectionSize(qMin(m_indicator->minimumSectionSize(), height));
    m_indicator->setDefaultSectionSize(height);
}

void Tzebdbgrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateRowHeight();
}

void Tzebdbgrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateRowHeight();
}

void Tzebdbgrid::setColumnTitle(int column, const QString &title)
{
    if (model())
        model()->setHeaderData(column, Qt::Horizontal, title);
}

QString Tzebdbgrid::columnTitle(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

void Tzebdbgrid::setModel(QAbstractItemModel *model)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = qobject_cast<MemoryTable *>(model);
    QTableView::setModel(model);
    if (m_table) {
        // Amounts read as the charts and screen readers say them.
        m_table->setDisplayText([](MemoryTable::FieldType type, const QVariant &value) {
            switch (type) {
            case MemoryTable::FieldType::Float:
                return formatAmount(value.toDouble());
            case MemoryTable::FieldType::Decimal:
                return formatAmount(value.value<DecimalAmount>());
            case MemoryTable::FieldType::String:
                break;
            }
            return value.toString();
        });
        // Connected after the view, so that the grid comes back to the
        // table's cursor after the view's own moves while rows come and go.
        auto changed = [this] {
            followCursor();
            updateActions();
        };
        connect(m_table, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(m_table, &QAbstractItemModel::rowsInserted, this, changed);
        connect(m_table, &QAbstractItemModel::modelReset, this, changed);
        connect(m_table, &MemoryTable::cursorMoved, this, &Tzebdbgrid::followCursor);
        connect(m_table, &MemoryTable::stateChanged, this, [this] {
            m_indicator->viewport()->update();
            updateActions();
        });
    }
    followCursor();
    updateActions();
}

bool Tzebdbgrid::hasActiveData() const
{
    // A table only shows data once it is created.
    return model() && (!m_table || m_table->isActive());
}

bool Tzebdbgrid::isStripedScreenRow(int row) const
{
    if (!m_zebra)
        return false;
    const int top = qMax(0, verticalHeader()->visualIndexAt(0));
    return ((verticalHeader()->visualIndex(row) - top) & 1) != 0;
}

bool Tzebdbgrid::showsFocusRect() const
{
    return hasFocus() && window()->isActiveWindow() && state() != EditingState;
}

void Tzebdbgrid::followCursor()
{
    if (!m_table)
        return;
    const int row = m_table->recNo();
    if (row >= 0 && currentIndex().row() != row)
        setCurrentIndex(m_table->index(row, qMax(0, currentIndex().column())));
    m_indicator->viewport()->update();
}

void Tzebdbgrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QTableView tells screen readers that the focus moved to the new cell
    // even when the grid does not have the focus, which is the case
    // whenever the grid follows the table's cursor: only the keyboard's
    // place is the focus. When the table moves the cursor under the
    // keyboard (a Query walks all its rows), the reader hears where it
    // stops, once.
    QAbstractItemView::currentChanged(current, previous);
    // The table moved first when it is adding or removing rows (the view
    // moves its current cell then too), or when its cursor is on the row
    // the cell came to; otherwise the user moved, and the table follows.
    const bool tableMoved = m_table
                         && (m_table->isChangingRows()
                             || (current.row() != previous.row() && current.row() == m_table->recNo()));
    if (hasFocus()) {
        if (tableMoved)
            m_focusReport->start();
        else
            reportFocusedCell();
    }
    if (m_table && !tableMoved && current.isValid() && current.row() != m_table->recNo()) {
        m_table->moveTo(current.row());
        followCursor();
    }
    m_indicator->viewport()->update();
}

bool Tzebdbgrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The table writes only its current row, so the cursor goes to the
    // row before an editor opens there. Leaving a new untouched row drops
    // it, which moves the rows below it up by one.
    const bool opensEditor = trigger == AllEditTriggers || (trigger & editTriggers()) != 0;
    if (m_table && opensEditor && index.isValid() && index.row() != m_table->recNo()
        && (index.flags() & Qt::ItemIsEditable)) {
        const int column = index.column();
        if (!m_table->moveTo(index.row()))
            return false;
        followCursor();
        return QTableView::edit(m_table->index(m_table->recNo(), column), trigger, event);
    }
    return QTableView::edit(index, trigger, event);
}

void Tzebdbgrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // QTableView would number the cells for screen readers as if the
    // indicator column were a column of row titles; the grid leaves it out.
    QAbstractItemView::selectionChanged(selected, deselected);
    reportCell(selected.indexes().value(0), QAccessible::SelectionAdd);
    reportCell(deselected.indexes().value(0), QAccessible::SelectionRemove);
}

void Tzebdbgrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Qt reports the grid itself as focused once this returns; the current
    // cell comes after it, so that readers land on the cell.
    m_focusReport->start();
}

void Tzebdbgrid::setReportsHeld(bool held)
{
    m_reportsHeld = held;
    if (!held && m_reportHeld) {
        m_reportHeld = false;
        m_focusReport->start();
    }
}

void Tzebdbgrid::reportFocusedCell()
{
    m_focusReport->stop();
    m_reportedFocus = currentIndex();
    reportCell(currentIndex(), QAccessible::Focus);
}

void Tzebdbgrid::reportCell(const QModelIndex &index, QAccessible::Event change)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface *cell = grid && grid->tableInterface()
                                   ? grid->tableInterface()->cellAt(index.row(), index.column())
                                   : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(this, change);
    event.setChild(grid->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

void Tzebdbgrid::leave(bool forward)
{
    // From the cell editor the grid takes the focus back first, which keeps
    // the edit, so that the move starts from the grid's place in the chain.
    // The base class's move skips the cell-to-cell Tab of item views.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    QAbstractScrollArea::focusNextPrevChild(forward);
}

bool Tzebdbgrid::canEdit() const
{
    // Rows are added, removed and undone through the table's cursor; a
    // model of another kind is shown, not edited row by row.
    return m_table && hasActiveData() && editTriggers() != NoEditTriggers;
}

void Tzebdbgrid::updateActions()
{
    const bool editable = canEdit();
    const bool hasRows = editable && model()->rowCount() > 0;
    m_appendAction->setEnabled(editable);
    m_insertAction->setEnabled(editable);
    m_deleteAction->setEnabled(hasRows);
    m_cancelAction->setEnabled(m_table && m_table->state() != MemoryTable::State::Browse);
}

void Tzebdbgrid::appendRecord()
{
    if (!canEdit())
        return;
    m_table->append();
    scrollTo(currentIndex());
}

void Tzebdbgrid::insertRecord()
{
    if (!canEdit())
        return;
    m_table->insert();
    scrollTo(currentIndex());
}

bool Tzebdbgrid::deleteRecord()
{
    if (!canEdit() || model()->rowCount() == 0 || !currentIndex().isValid())
        return false;
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, window()->windowTitle(), QStringLiteral("刪除這一筆資料？"), QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return false;
    m_table->deleteRecord();
    return true;
}

void Tzebdbgrid::cancelRecord()
{
    if (m_table && m_table->state() != MemoryTable::State::Browse)
        m_table->cancel();
}

bool Tzebdbgrid::isLeavingKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return modifiers == Qt::ControlModifier && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab);
}

void Tzebdbgrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (isLeavingKey(event)) {
        leave(!(modifiers & Qt::ShiftModifier) && event->key() == Qt::Key_Tab);
        event->accept();
        return;
    }
    if (model() && state() != EditingState) {
        if (event->key() == Qt::Key_Down && modifiers == Qt::NoModifier
            && currentIndex().row() >= model()->rowCount() - 1) {
            // Down past the end adds a row, unless the last one is a new
            // row still untouched.
            const bool untouchedNewRow = m_table && m_table->state() == MemoryTable::State::Insert
                                      && !m_table->isModified();
            if (!untouchedNewRow)
                appendRecord();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
            insertRecord();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
            deleteRecord();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && m_table
            && m_table->state() != MemoryTable::State::Browse) {
            cancelRecord();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void Tzebdbgrid::contextMenuEvent(QContextMenuEvent *event)
{
    updateActions();
    QMenu menu(this);
    menu.addAction(m_appendAction);
    menu.addAction(m_insertAction);
    menu.addAction(m_deleteAction);
    menu.addSeparator();
    menu.addAction(m_cancelAction);
    menu.addSeparator();
    menu.addAction(m_nextControlAction);
    menu.addAction(m_previousControlAction);
    // What the window adds to the grid (copy, print, query) follows.
    if (!actions().isEmpty()) {
        menu.addSeparator();
        menu.addActions(actions());
    }
    menu.exec(event->globalPos());
}

void Tzebdbgrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    m_reportedFocus = QPersistentModelIndex();
    // Leaving the grid drops a new row nobody typed into; a cell editor,
    // a menu or a message box of our own do not count as leaving.
    if (!m_table || m_table->state() != MemoryTable::State::Insert || m_table->isModified())
        return;
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    QWidget *to = QApplication::focusWidget();
    if (!to || !isAncestorOf(to))
        m_table->cancel();
}

void Tzebdbgrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the painted rows; the stripes belong to the screen.
    if (m_zebra)
        viewport()->update();
}

void Tzebdbgrid::paintEvent(QPaintEvent *event)
{
    if (!hasActiveData()) {
        paintWithoutData();
        return;
    }
    QTableView::paintEvent(event);
}

void Tzebdbgrid::paintWithoutData()
{
    // Empty rows in the grid's and the stripe colours, and no text.
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    QStyleOptionViewItem option;
    option.initFrom(this);
    const QColor lines = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    for (int top = 0, row = 0; top < area.height(); top += rowHeight, ++row) {
        const QRect line(0, top, area.width(), rowHeight);
        painter.fillRect(line, m_zebra && (row & 1) ? m_zebraColor : palette().color(QPalette::Base));
        if (showGrid()) {
            painter.setPen(lines);
            painter.drawLine(line.left(), line.bottom(), line.right(), line.bottom());
        }
    }
    if (showGrid()) {
        for (int section = 0; section < horizontalHeader()->count(); ++section) {
            const int x = horizontalHeader()->sectionViewportPosition(section)
                        + horizontalHeader()->sectionSize(section) - 1;
            painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
}
