#pragma once

#include <QAccessible>
#include <QColor>
#include <QPointer>
#include <QTableView>

class IndicatorHeader;
class MemoryTable;
class QAction;
class QKeyEvent;
class QTimer;

// A data grid that can paint every second visible row in stripe colours.
// It edits its table in place: Down on the last row appends a row, Insert
// inserts one, Ctrl+Delete deletes the current row once the user agrees,
// Esc undoes the changes to the current row; the context menu offers the
// same. Tab moves between cells, Ctrl+Tab and Ctrl+Shift+Tab to the next
// and previous control. The current row is the table's cursor; rows are
// edited only when the model is a MemoryTable.
class Tzebdbgrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(bool Zebra READ zebra WRITE setZebra)
    Q_PROPERTY(QColor ZebraColor READ zebraColor WRITE setZebraColor)
    Q_PROPERTY(QColor ZebraFontColor READ zebraFontColor WRITE setZebraFontColor)
public:
    using QTableView::edit;

    explicit Tzebdbgrid(QWidget *parent = nullptr);

    // While held, the cell under the cursor is told to a screen reader
    // only when released: a Query that waits for the server moves the
    // cursor before and after, and the reader hears where it stops.
    void setReportsHeld(bool held);

    bool zebra() const { return m_zebra; }
    void setZebra(bool on);
    QColor zebraColor() const { return m_zebraColor; }
    void setZebraColor(const QColor &color);
    QColor zebraFontColor() const { return m_zebraFontColor; }
    void setZebraFontColor(const QColor &color);

    // Column titles and widths as the grid's columns hold them.
    void setColumnTitle(int column, const QString &title);
    QString columnTitle(int column) const;

    void setModel(QAbstractItemModel *model) override;
    // A model is set and, if it says so, open.
    bool hasActiveData() const;

    // Rows are as high as the grid's font needs. With `rows` above zero
    // they are kept low enough that this many rows and the title row fit
    // the grid's height without scrolling, whatever font the system gives.
    void setRowsToFit(int rows);
    int rowsToFit() const { return m_rowsToFit; }

    // Stripes count screen rows from the top, not records.
    bool isStripedScreenRow(int row) const;
    // The current cell shows a focus rectangle only while the grid has the
    // focus of the active window.
    bool showsFocusRect() const;

    QAction *appendAction() const { return m_appendAction; }
    QAction *insertAction() const { return m_insertAction; }
    QAction *deleteAction() const { return m_deleteAction; }
    QAction *cancelAction() const { return m_cancelAction; }
    QAction *nextControlAction() const { return m_nextControlAction; }
    QAction *previousControlAction() const { return m_previousControlAction; }

    // Ctrl+Tab or Ctrl+Shift+Tab, with which the keyboard leaves the grid.
    static bool isLeavingKey(const QKeyEvent *event);

public slots:
    void appendRecord();
    void insertRecord();
    // Asks first; false when the user says no or there is nothing to delete.
    bool deleteRecord();
    void cancelRecord();
    // Moves the focus to the next or previous control of the window, from
    // the grid or from its cell editor.
    void leave(bool forward);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void paintWithoutData();
    void updateRowHeight();
    void followCursor();
    void updateActions();
    void reportFocusedCell();
    // Tells screen readers about one cell, numbered as the grid's
    // accessible interface numbers its children.
    void reportCell(const QModelIndex &index, QAccessible::Event change);
    bool canEdit() const;

    bool m_zebra = false;
    QColor m_zebraColor = QColor(0, 255, 255);
    QColor m_zebraFontColor;
    IndicatorHeader *m_indicator = nullptr;
    QPointer<MemoryTable> m_table;
    // Tells screen readers about the current cell a little later.
    QTimer *m_focusReport = nullptr;
    bool m_reportsHeld = false;
    bool m_reportHeld = false;
    // The cell they were last told has the focus, while the grid has it.
    QPersistentModelIndex m_reportedFocus;
    int m_rowsToFit = 0;
    QAction *m_appendAction = nullptr;
    QAction *m_insertAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_nextControlAction = nullptr;
    QAction *m_previousControlAction = nullptr;
};
