/*
 * Describes a single data cell or column title to a screen reader. It stores the grid and the
 * cell's position alone, and reads text, place and state from the grid when asked. Since the model
 * may shrink meanwhile, text, rect and state check isValid first and give an empty answer or the
 * invalid state.
 */
#include "gridcellaccessible.h"

#include "gridaccessible.h"
#include "zebdbgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

GridCellAccessible::GridCellAccessible(Tzebdbgrid *grid, int row, int column)
    : m_grid(grid)
    , m_row(row)
    , m_column(column)
{
}

bool GridCellAccessible::isValid() const
{
    const QAbstractItemModel *model = m_grid ? m_grid->model() : nullptr;
    // The row has no lower limit here, since -1 stands for the title row.
    return model && m_row < model->rowCount() && m_column >= 0 && m_column < model->columnCount();
}

QWindow *GridCellAccessible::window() const
{
    return m_grid ? m_grid->window()->windowHandle() : nullptr;
}

QAccessibleInterface *GridCellAccessible::parent() const
{
    // Qt returns the interface it already has for the grid, or makes one through the factory.
    return m_grid ? QAccessible::queryAccessibleInterface(m_grid.data()) : nullptr;
}

QAccessibleInterface *GridCellAccessible::table() const
{
    return parent();
}

QString GridCellAccessible::text(QAccessible::Text kind) const
{
    if (!isValid())
        return QString();
    const QAbstractItemModel *model = m_grid->model();
    auto data = [&](int role) {
        return isTitle() ? model->headerData(m_column, Qt::Horizontal, role).toString()
                         : model->index(m_row, m_column).data(role).toString();
    };
    switch (kind) {
    case QAccessible::Name: {
        // A text the model offers for screen readers goes before the one on screen.
        const QString text = data(Qt::AccessibleTextRole);
        return text.isEmpty() ? data(Qt::DisplayRole) : text;
    }
    case QAccessible::Description:
        return data(Qt::AccessibleDescriptionRole);
    default:
        return QString();
    }
}

QRect GridCellAccessible::rect() const
{
    if (!isValid())
        return QRect();
    if (isTitle()) {
        const QHeaderView *titles = m_grid->horizontalHeader();
        // The section's position already accounts for horizontal scrolling, so it can lie outside
        // the header.
        const QRect section(titles->sectionViewportPosition(m_column), 0, titles->sectionSize(m_column),
                            titles->height());
        return QRect(titles->viewport()->mapToGlobal(section.topLeft()), section.size());
    }
    const QRect cell = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
    return QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role GridCellAccessible::role() const
{
    return isTitle() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State GridCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QWidget *area = isTitle() ? static_cast<QWidget *>(m_grid->horizontalHeader()) : m_grid->viewport();
    // A cell scrolled out of view stays valid but is marked invisible, as its rectangle lies
    // outside the area on screen.
    const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
    if (!area->isVisible() || !onScreen.intersects(rect()))
        state.invisible = true;
    if (!m_grid->isEnabled())
        state.disabled = true;
    // The rest needs a model index, which a title doesn't have; it is reported as neither
    // focusable nor selectable.
    if (isTitle())
        return state;

    const QModelIndex index = m_grid->model()->index(m_row, m_column);
    state.focusable = true;
    state.selectable = true;
    state.selected = isSelected();
    state.focused = m_grid->hasFocus() && m_grid->currentIndex() == index;
    // Both the item and the grid must permit editing: an editable item in a grid without edit
    // triggers is reported as read-only.
    const bool editable = (index.flags() & Qt::ItemIsEditable)
                       && m_grid->editTriggers() != QAbstractItemView::NoEditTriggers;
    state.editable = editable;
    state.readOnly = !editable;
    return state;
}

void *GridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // A title offers no cell interface, so it isn't taken for a cell at row -1 of the table.
    if (type == QAccessible::TableCellInterface && !isTitle())
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

bool GridCellAccessible::isSelected() const
{
    return isValid() && !isTitle() && m_grid->selectionModel()
        && m_grid->selectionModel()->isSelected(m_grid->model()->index(m_row, m_column));
}

QList<QAccessibleInterface *> GridCellAccessible::columnHeaderCells() const
{
    auto table = dynamic_cast<GridAccessible *>(parent());
    // A title has no header of its own, and hidden titles are not among the table's children.
    if (!table || !isValid() || isTitle() || m_grid->horizontalHeader()->isHidden())
        return {};
    return {table->cell(-1, m_column)};
}
