/*
 * Keeps a row number in step with rows that are inserted and removed, together with the state of
 * the edit on that row. Values are written into the rows as they are set, so posting merely ends
 * the edit, while cancelling puts back a saved copy or removes the new row. Moves and inserts
 * first go through leaveRow(), which may itself remove a row and shift the positions after it, so
 * callers correct their target afterwards.
 */
#include "recordcursor.h"

#include <QCoreApplication>

namespace {

// Hears nothing: for a cursor nobody follows.
RecordCursor::Listener *nobody()
{
    static RecordCursor::Listener none;
    return &none;
}

} // namespace

// A null listener is replaced by one that does nothing, so the notifying code needs no null
// checks.
RecordCursor::RecordCursor(TableRows &rows, Listener *listener)
    : m_rows(rows)
    , m_listener(listener ? listener : nobody())
{
}

void RecordCursor::reset()
{
    m_saved.clear();
    m_row = -1;
    m_eof = true;
    m_modified = false;
    m_state = State::Browse;
}

void RecordCursor::first()
{
    leaveRow();
    // Counted after leaveRow(), which may have dropped the table's last remaining row.
    m_eof = m_rows.rowCount() == 0;
    setRow(m_eof ? -1 : 0);
}

void RecordCursor::next()
{
    const int from = m_row;
    if (leaveRow()) {
        // The row that followed the dropped one has taken its place.
        m_eof = from >= m_rows.rowCount();
        return;
    }
    if (m_row + 1 < m_rows.rowCount())
        setRow(m_row + 1);
    else
        m_eof = true;
}

bool RecordCursor::moveTo(int row)
{
    // Checked before leaving, so a bad target does not end the current edit.
    if (row < 0 || row >= m_rows.rowCount())
        return false;
    if (row != m_row) {
        const int from = m_row;
        // If an unchanged new row at 1 is dropped on the way to 3, the wanted row is now at 2.
        if (leaveRow() && row > from)
            --row;
    }
    m_eof = false;
    setRow(row);
    return true;
}

bool RecordCursor::leaveRow()
{
    if (m_state == State::Insert && !m_modified) {
        cancel();
        return true;
    }
    post();
    return false;
}

void RecordCursor::setRow(int row)
{
    if (m_row == row)
        return;
    m_row = row;
    m_listener->cursorMoved(row);
}

void RecordCursor::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_listener->stateChanged();
}

void RecordCursor::append()
{
    insertRow(m_rows.rowCount());
}

void RecordCursor::insert()
{
    insertRow(m_row < 0 ? 0 : m_row);
}

bool RecordCursor::insertRow(int row)
{
    if (!m_rows.isActive() || row < 0 || row > m_rows.rowCount())
        return false;
    const int from = m_row;
    if (leaveRow() && row > from)
        --row;
    // Taken after leaveRow(), because a drop there has already announced its own move.
    const int previous = m_row;
    m_listener->rowsInserting(row, row);
    m_rows.insertRow(row);
    // Set directly, not through setRow() and setState(): those would notify the listener between
    // rowsInserting() and rowsInserted(), while a model is halfway through its insertion.
    m_row = row;
    m_eof = false;
    m_modified = false;
    m_state = State::Insert;
    m_listener->rowsInserted();
    m_listener->stateChanged();
    if (previous != row)
        m_listener->cursorMoved(row);
    return true;
}

void RecordCursor::edit()
{
    // A row in Insert state stays so; there are no old values to save.
    if (m_row < 0 || m_state != State::Browse)
        return;
    m_saved = m_rows.row(m_row);
    m_modified = false;
    setState(State::Edit);
}

void RecordCursor::post()
{
    m_modified = false;
    setState(State::Browse);
}

void RecordCursor::cancel()
{
    // Remembered because the flag is cleared before listeners are told, yet still decides whether
    // the saved row must go back.
    const bool wasModified = m_modified;
    m_modified = false;
    if (m_state == State::Insert) {
        const int row = m_row;
        setState(State::Browse);
        removeRows(row, 1);
    } else if (m_state == State::Edit) {
        if (wasModified)
            m_rows.setRow(m_row, m_saved);
        setState(State::Browse);
        m_listener->rowChanged(m_row, 0, m_rows.fieldCount() - 1);
    }
}

void RecordCursor::deleteRecord()
{
    if (m_row >= 0) {
        setState(State::Browse);
        removeRows(m_row, 1);
    }
}

bool RecordCursor::removeRows(int row, int count)
{
    if (row < 0 || count < 1 || row + count > m_rows.rowCount())
        return false;
    const int previous = m_row;
    const bool stateChange = m_state != State::Browse;
    m_listener->rowsRemoving(row, row + count - 1);
    m_rows.removeRows(row, count);
    // Removing rows 2 to 4 takes a cursor at 7 to 4 and one at 3 to 2, and leaves one at 1 alone.
    if (m_row >= row + count)
        m_row -= count;
    else if (m_row >= row)
        m_row = row;
    // When the removed rows were the last ones this steps back to the new last row, or to -1 in an
    // emptied table.
    if (m_row >= m_rows.rowCount())
        m_row = m_rows.rowCount() - 1;
    m_eof = m_rows.rowCount() == 0;
    m_state = State::Browse;
    m_modified = false;
    m_listener->rowsRemoved();
    if (stateChange)
        m_listener->stateChanged();
    // Compares numbers, not records: when the next row moves up into the cursor's place, no move
    // is told.
    if (previous != m_row)
        m_listener->cursorMoved(m_row);
    return true;
}

QVariant RecordCursor::value(int column) const
{
    return m_row < 0 ? QVariant() : m_rows.value(m_row, column);
}

bool RecordCursor::setValue(int column, const QVariant &value, QString *error)
{
    // The reason for a missing row; validate() is not reached in that case.
    QString why = QCoreApplication::translate("MemoryTable", "The table has no current row.");
    QVariant stored;
    if (m_row < 0 || !m_rows.validate(column, value, &stored, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // The edit starts, keeping the row as it was, before the value goes in.
    if (m_state == State::Browse)
        edit();
    m_rows.setValue(m_row, column, stored);
    // Set after edit(), which clears the flag, and before the listener is told.
    m_modified = true;
    m_listener->rowChanged(m_row, column, column);
    return true;
}
