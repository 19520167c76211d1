#pragma once

#include "tablerows.h"

#include <QString>
#include <QVariant>

// The current row of a TableRows and the edit on it: browsing, editing a
// row that was there (its old values kept for cancel()), or filling in a
// new one. Leaving a row posts it, except a new row nobody changed, which
// is dropped. What the cursor does to the rows and to itself it tells its
// Listener, in the order it happens.
class RecordCursor
{
public:
    enum class State { Browse, Edit, Insert };

    // Every call comes after the cursor's own fields are up to date, but
    // for rowsInserting() and rowsRemoving(), which come before the rows
    // change; rowsInserted() and rowsRemoved() follow, with the cursor
    // already on the row it ends on.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rowsInserting(int first, int last) {}
        virtual void rowsInserted() {}
        virtual void rowsRemoving(int first, int last) {}
        virtual void rowsRemoved() {}
        // Cells of one row took other values.
        virtual void rowChanged(int row, int firstColumn, int lastColumn) {}
        virtual void stateChanged() {}
        // To another row, or to -1 when no row is left.
        virtual void cursorMoved(int row) {}
    };

    // The cursor starts before any row; `rows` and `listener` must outlive it.
    explicit RecordCursor(TableRows &rows, Listener *listener = nullptr);

    // Back before any row, browsing, for rows made anew; tells no one.
    void reset();

    // -1 when there is no current row.
    int row() const { return m_row; }
    bool eof() const { return m_eof; }
    State state() const { return m_state; }
    // Whether a field of the row being edited or inserted was set.
    bool isModified() const { return m_modified; }

    void first();
    // Past the last row the cursor stays on it and eof() turns true.
    void next();
    // False for a row the table does not have. A new row dropped on the
    // way no longer counts: the rows after it are one row up.
    bool moveTo(int row);

    void append();
    void insert();
    // A new row at `row` (0 to the row count), made the current row in
    // Insert state, after leaving the current one; false, doing nothing,
    // for a table not created or a position outside it.
    bool insertRow(int row);
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // The cursor stays on its row, or goes to the first row after the
    // removed ones (the last row when they were at the end); any edit ends
    // without a post.
    bool removeRows(int row, int count);

    // The current row's fields (null without one).
    QVariant value(int column) const;
    // Sets a field of the current row, starting an edit from Browse; a
    // value the field refuses changes nothing.
    bool setValue(int column, const QVariant &value, QString *error = nullptr);

private:
    // Posts the current row, or drops it when it is a new row nobody
    // changed; true when a row was dropped.
    bool leaveRow();
    void setRow(int row);
    void setState(State state);

    TableRows &m_rows;
    Listener *m_listener;
    TableRows::Row m_saved; // the row as it was before edit()
    int m_row = -1;
    bool m_eof = true;
    bool m_modified = false;
    State m_state = State::Browse;
};
