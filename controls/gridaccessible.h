#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

class Tzebdbgrid;

// What a screen reader sees of the grid: a table of the column titles and
// the data cells. The indicator column is left out: its marks repeat what
// the focus already says, and Qt would read it as row numbers that appear
// nowhere on screen. The cells live as long as the rows they belong to.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(Tzebdbgrid *grid);
    ~GridAccessible() override;

    // Makes Qt use this interface for every grid; once is enough.
    static void install();

    Tzebdbgrid *grid() const;
    // A data cell, or the title of `column` for row -1.
    QAccessibleInterface *cell(int row, int column) const;

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // The grid selects single cells only.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    int titleRows() const;
    void forgetCells();

    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};
