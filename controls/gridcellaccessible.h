#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class Tzebdbgrid;

// What a screen reader sees of one cell of the grid, or of one column
// title (row -1). The cell reports the keyboard focus only while the grid
// has it: the grid's current cell is also the table's cursor, which moves
// while the keyboard is elsewhere.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    GridCellAccessible(Tzebdbgrid *grid, int row, int column);

    Tzebdbgrid *grid() const { return m_grid.data(); }
    bool isTitle() const { return m_row < 0; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    // Cells are edited through the grid's cell editor.
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

private:
    QPointer<Tzebdbgrid> m_grid;
    int m_row;
    int m_column;
};
