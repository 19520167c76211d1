/*
 * Answers a screen reader's questions about the grid from its view, model and selection at the
 * time of the call. install registers a factory through which Qt gets a GridAccessible for a grid.
 * cell makes the cell objects on demand and remembers their ids; child, childAt, focusChild and
 * selectedCells go through it. Qt's cache holds these objects, and forgetCells deletes them when
 * the table's shape changes or the interface goes away.
 */
#include "gridaccessible.h"

#include "gridcellaccessible.h"
#include "zebdbgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <utility>

namespace {

// Qt tries the class name of the object and then those of its base classes, so a class derived
// from the grid is served too. A null result lets Qt ask its other factories.
QAccessibleInterface *gridFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("Tzebdbgrid"))
        if (auto grid = qobject_cast<Tzebdbgrid *>(object))
            return new GridAccessible(grid);
    return nullptr;
}

// Qt keeps the factory for the life of the process; the library may be
// unloaded before that.
struct FactoryInstalled
{
    FactoryInstalled() { QAccessible::installFactory(gridFactory); }
    ~FactoryInstalled() { QAccessible::removeFactory(gridFactory); }
};

} // namespace

GridAccessible::GridAccessible(Tzebdbgrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

GridAccessible::~GridAccessible()
{
    forgetCells();
}

void GridAccessible::install()
{
    // Built on the first call and left alone by later ones, so the factory is installed once; its
    // destructor removes it again.
    static const FactoryInstalled installed;
}

Tzebdbgrid *GridAccessible::grid() const
{
    return static_cast<Tzebdbgrid *>(widget());
}

int GridAccessible::titleRows() const
{
    return grid()->horizontalHeader()->isHidden() ? 0 : 1;
}

QAccessibleInterface *GridAccessible::cell(int row, int column) const
{
    // Row -1 is the title row and passes, while a column of -1, which childAt gets where no
    // section is hit, ends here.
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const QPair<int, int> key(row, column);
    auto known = m_cells.constFind(key);
    if (known != m_cells.constEnd())
        return QAccessible::accessibleInterface(*known);
    auto cell = new GridCellAccessible(grid(), row, column);
    // Registering hands the cell over to Qt's cache. The id is kept rather than the pointer
    // because a lookup by id shows whether the cell still exists.
    m_cells.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void GridAccessible::forgetCells()
{
    // Qt's cache fails on an id it no longer holds.
    for (QAccessible::Id id : std::as_const(m_cells))
        if (QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}

void *GridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int GridAccessible::childCount() const
{
    return (rowCount() + titleRows()) * columnCount();
}

QAccessibleInterface *GridAccessible::child(int index) const
{
    const int columns = columnCount();
    // Without columns the division below would fail.
    if (index < 0 || columns == 0)
        return nullptr;
    // Children are numbered row by row, titles first. With 3 columns and the titles shown, index 4
    // is row 4 / 3 - 1 = 0, column 1, and index 1 is row -1, column 1. Hidden titles take no
    // numbers.
    return cell(index / columns - titleRows(), index % columns);
}

int GridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    auto cell = dynamic_cast<const GridCellAccessible *>(child);
    // The inverse of child: row 0, column 1 of 3 gives (0 + 1) * 3 + 1 = 4. A cell of another
    // grid, or one beyond the model's present size, has no index.
    if (!cell || cell->grid() != grid() || !cell->isValid())
        return -1;
    return (cell->rowIndex() + titleRows()) * columnCount() + cell->columnIndex();
}

QAccessibleInterface *GridAccessible::childAt(int x, int y) const
{
    const QPoint global(x, y);
    const QHeaderView *titles = grid()->horizontalHeader();
    const QPoint inTitles = titles->viewport()->mapFromGlobal(global);
    if (titleRows() && titles->viewport()->rect().contains(inTitles))
        return cell(-1, titles->logicalIndexAt(inTitles));
    const QPoint inCells = grid()->viewport()->mapFromGlobal(global);
    const QModelIndex index = grid()->indexAt(inCells);
    return index.isValid() ? cell(index.row(), index.column()) : nullptr;
}

QAccessibleInterface *GridAccessible::focusChild() const
{
    const QModelIndex current = grid()->currentIndex();
    if (grid()->hasFocus() && current.isValid())
        return cell(current.row(), current.column());
    // The cell editor, when it has the focus.
    return QAccessibleWidget::focusChild();
}

QAccessibleInterface *GridAccessible::cellAt(int row, int column) const
{
    // The table interface counts data rows only; titles are reached as children or through a
    // cell's columnHeaderCells.
    return row >= 0 ? cell(row, column) : nullptr;
}

int GridAccessible::selectedCellCount() const
{
    return grid()->selectionModel() ? grid()->selectionModel()->selectedIndexes().size() : 0;
}

QList<QAccessibleInterface *> GridAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (grid()->selectionModel()) {
        for (const QModelIndex &index : grid()->selectionModel()->selectedIndexes())
            if (QAccessibleInterface *selected = cell(index.row(), index.column()))
                cells.append(selected);
    }
    return cells;
}

QString GridAccessible::columnDescription(int column) const
{
    return grid()->model() ? grid()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int GridAccessible::selectedColumnCount() const
{
    return selectedColumns().size();
}

int GridAccessible::selectedRowCount() const
{
    return selectedRows().size();
}

int GridAccessible::columnCount() const
{
    return grid()->model() ? grid()->model()->columnCount() : 0;
}

int GridAccessible::rowCount() const
{
    return grid()->model() ? grid()->model()->rowCount() : 0;
}

QList<int> GridAccessible::selectedColumns() const
{
    QList<int> columns;
    if (grid()->selectionModel()) {
        // Qt lists a column here when all its rows are selected, so a few selected cells in a
        // longer column add nothing.
        for (const QModelIndex &index : grid()->selectionModel()->selectedColumns())
            columns.append(index.column());
    }
    return columns;
}

QList<int> GridAccessible::selectedRows() const
{
    QList<int> rows;
    if (grid()->selectionModel()) {
        for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

bool GridAccessible::isColumnSelected(int column) const
{
    return grid()->selectionModel() && grid()->selectionModel()->isColumnSelected(column, QModelIndex());
}

bool GridAccessible::isRowSelected(int row) const
{
    return grid()->selectionModel() && grid()->selectionModel()->isRowSelected(row, QModelIndex());
}

void GridAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Rows or columns came or went: the cells are made again as they are
    // asked for. Changed values are read from the model anyway.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        forgetCells();
}
