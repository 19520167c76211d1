/*
 * Runs a RecordCursor over a small TableRows and checks both the outcome and the exact sequence of
 * notifications. The cursor changes the rows and reports to a Recorder, which turns each call into
 * a short text. Most cases are scripts: script() splits a line of steps, run() carries out each
 * one on the cursor, and the events, rows, position, state and eof() are then compared. init()
 * restores rows A, B, C with the cursor on A before each case. The last two tests cover rows that
 * are not created yet and a table that has become empty.
 */
#include "recordcursor.h"
#include "tablerows.h"
#include "tablerowstesting.h"

#include <QtTest>

namespace {

// Writes down what the cursor reports, with the row it is on when the
// rows have changed.
class Recorder : public RecordCursor::Listener
{
public:
    // Not owned. It is set after construction, since the cursor itself needs the listener first,
    // and it has to be set before an event that asks for the row or the state.
    const RecordCursor *cursor = nullptr;
    QStringList events;

    void rowsInserting(int first, int last) override
    {
        events << QStringLiteral("inserting %1-%2").arg(first).arg(last);
    }
    // The row is read inside the callback, so the log shows that the cursor already has its new
    // position when the listener hears of the change.
    void rowsInserted() override { events << QStringLiteral("inserted @%1").arg(cursor->row()); }
    void rowsRemoving(int first, int last) override { events << QStringLiteral("removing %1-%2").arg(first).arg(last); }
    void rowsRemoved() override { events << QStringLiteral("removed @%1").arg(cursor->row()); }
    void rowChanged(int row, int firstColumn, int lastColumn) override
    {
        events << QStringLiteral("changed %1:%2-%3").arg(row).arg(firstColumn).arg(lastColumn);
    }
    void stateChanged() override
    {
        // Indexed by the numeric value of the state, so the order has to match
        // RecordCursor::State.
        static const char *const names[] = {"browse", "edit", "insert"};
        events << QStringLiteral("state %1").arg(QLatin1String(names[int(cursor->state())]));
    }
    void cursorMoved(int row) override { events << QStringLiteral("moved %1").arg(row); }
};

} // namespace

class TestRecordCursor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void script_data();
    void script();
    void waitsForCreatedRows();
    void noCurrentRow();

private:
    // One step of a script: "append", "set X" (the ID field), "move 2",
    // "insertRow 5", "remove 0 2", ...
    void run(const QString &step);

    // The cursor is built from the two members above it, so it has to stay declared after them.
    TableRows m_rows;
    Recorder m_recorder;
    RecordCursor m_cursor{m_rows, &m_recorder};
};

void TestRecordCursor::init()
{
    // Assigns into the existing object, because m_cursor goes on working with this one.
    m_rows = TableRows();
    m_rows.addFieldDef(QStringLiteral("ID"), TableField::Type::String, 1);
    m_rows.addFieldDef(QStringLiteral("RAMT"), TableField::Type::Float);
    m_rows.create();
    appendTexts(&m_rows, {"A", "B", "C"});
    QCOMPARE(firstFieldTexts(m_rows), QStringList({"A", "B", "C"}));
    // The rows were replaced and filled without the cursor, so its state from the previous case
    // has to be cleared.
    m_cursor.reset();
    m_recorder.cursor = &m_cursor;
    m_cursor.first();
    // Drops what the set-up reported, so a script's log starts with its first step.
    m_recorder.events.clear();
}

// An unknown verb marks the test as failed but returns only from this method, so script() goes on
// with its remaining steps.
void TestRecordCursor::run(const QString &step)
{
    const QStringList words = step.split(QLatin1Char(' '));
    const QString &verb = words.at(0);
    // For a verb without an argument value(1) is an empty string and n becomes 0. "set" ignores n
    // and takes its word as text.
    const int n = words.value(1).toInt();
    if (verb == QLatin1String("append"))
        m_cursor.append();
    else if (verb == QLatin1String("insert"))
        m_cursor.insert();
    else if (verb == QLatin1String("insertRow"))
        m_cursor.insertRow(n);
    else if (verb == QLatin1String("edit"))
        m_cursor.edit();
    else if (verb == QLatin1String("set"))
        m_cursor.setValue(0, words.at(1));
    else if (verb == QLatin1String("post"))
        m_cursor.post();
    else if (verb == QLatin1String("cancel"))
        m_cursor.cancel();
    else if (verb == QLatin1String("delete"))
        m_cursor.deleteRecord();
    else if (verb == QLatin1String("remove"))
        m_cursor.removeRows(n, words.at(2).toInt());
    else if (verb == QLatin1String("first"))
        m_cursor.first();
    else if (verb == QLatin1String("next"))
        m_cursor.next();
    else if (verb == QLatin1String("move"))
        m_cursor.moveTo(n);
    else
        QFAIL(qPrintable(QStringLiteral("unknown step \"%1\"").arg(step)));
}

void TestRecordCursor::script_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<QStringList>("events");
    const QStringList abc{"A", "B", "C"};
    // What one append() on three rows reports, in order. The row number in "inserted @3" shows
    // that the cursor is on the new row before "moved 3" is sent.
    const QStringList appended{"inserting 3-3", "inserted @3", "state insert", "moved 3"};
    // The appended row dropped again: the cursor falls back on the last row.
    const QStringList dropped = appended + QStringList{"state browse", "removing 3-3", "removed @2", "moved 2"};

    // An explicit post() keeps even an untouched row, unlike a move away from it.
    QTest::newRow("append, post: the new row stays") << "append, post" << QStringList{"A", "B", "C", ""} << 3
                                                     << "browse" << false << appended + QStringList{"state browse"};
    QTest::newRow("append, set, post") << "append, set D, post" << QStringList{"A", "B", "C", "D"} << 3 << "browse"
                                       << false << appended + QStringList{"changed 3:0-0", "state browse"};
    QTest::newRow("append, cancel") << "append, cancel" << abc << 2 << "browse" << false << dropped;
    // Two moves are reported: dropping the row first puts the cursor on row 2, and only then does
    // it go to the target.
    QTest::newRow("append, move away unchanged: dropped")
        << "append, move 0" << abc << 0 << "browse" << false << dropped + QStringList{"moved 0"};
    // The drop already leaves the cursor on the last row, so next() has nowhere to go: eof()
    // becomes true, with no further move reported.
    QTest::newRow("append, next unchanged: dropped, at the end")
        << "append, next" << abc << 2 << "browse" << true << dropped;
    // XY is too long for the one-byte ID field. A refused value does not count as a change, so no
    // "changed" appears and the row is still dropped.
    QTest::newRow("append, refused value, move away: still dropped")
        << "append, set XY, move 0" << abc << 0 << "browse" << false << dropped + QStringList{"moved 0"};
    QTest::newRow("append, set, move away: kept")
        << "append, set D, move 0" << QStringList{"A", "B", "C", "D"} << 0 << "browse" << false
        << appended + QStringList{"changed 3:0-0", "state browse", "moved 0"};
    // The second append() also gets row 3, because the first new row is gone by the time it is
    // added.
    QTest::newRow("append twice: the first new row dropped")
        << "append, append" << QStringList{"A", "B", "C", ""} << 3 << "insert" << false << dropped + appended;
    // The target counts without the dropped row: row 3 was C.
    QTest::newRow("insert, move below unchanged")
        << "move 1, insert, move 3" << abc << 2 << "browse" << false
        << QStringList{"moved 1",      "inserting 1-1", "inserted @1", "state insert",
                       "state browse", "removing 1-1",  "removed @1",  "moved 2"};
    // B takes over row 1 from the dropped row, so the cursor is already where next() should lead
    // and no move is reported.
    QTest::newRow("insert, next unchanged: on the row after")
        << "move 1, insert, next" << abc << 1 << "browse" << false
        << QStringList{"moved 1",      "inserting 1-1", "inserted @1", "state insert",
                       "state browse", "removing 1-1",  "removed @1"};
    // Setting a value reports its own column, 0-0, whereas cancel() restores the whole row and
    // reports both columns, 0-1.
    QTest::newRow("edit, set, cancel: restored")
        << "edit, set X, cancel" << abc << 0 << "browse" << false
        << QStringList{"state edit", "changed 0:0-0", "state browse", "changed 0:0-1"};
    // A value set while browsing starts the edit; cancel goes back to the
    // row as it was before the first value, not the last.
    QTest::newRow("set twice, cancel: restored")
        << "set X, set Y, cancel" << abc << 0 << "browse" << false
        << QStringList{"state edit", "changed 0:0-0", "changed 0:0-0", "state browse", "changed 0:0-1"};
    QTest::newRow("set, next: posted") << "set X, next" << QStringList{"X", "B", "C"} << 1 << "browse" << false
                                       << QStringList{"state edit", "changed 0:0-0", "state browse", "moved 1"};
    // Posting gives up the saved copy of the row, so a later cancel() changes and reports nothing.
    QTest::newRow("set, post, cancel: cancel has nothing to undo")
        << "set X, post, cancel" << QStringList{"X", "B", "C"} << 0 << "browse" << false
        << QStringList{"state edit", "changed 0:0-0", "state browse"};
    // The value is checked before the edit begins, so the log has no state change, only the move.
    QTest::newRow("refused value while browsing: no edit")
        << "set XY, next" << abc << 1 << "browse" << false << QStringList{"moved 1"};
    QTest::newRow("delete the last row: back to the new last")
        << "move 2, delete" << QStringList{"A", "B"} << 1 << "browse" << false
        << QStringList{"moved 2", "removing 2-2", "removed @1", "moved 1"};
    // The cursor now stands on C, but its row number is still 1, so no "moved" follows. Listeners
    // have to take the new content from the removal.
    QTest::newRow("delete a middle row: the next takes its place")
        << "move 1, delete" << QStringList{"A", "C"} << 1 << "browse" << false
        << QStringList{"moved 1", "removing 1-1", "removed @1"};
    // The state returns to browse before the row goes, so listeners do not see an edit on a row
    // that no longer exists.
    QTest::newRow("delete while editing: the edit ends first")
        << "edit, delete" << QStringList{"B", "C"} << 0 << "browse" << false
        << QStringList{"state edit", "state browse", "removing 0-0", "removed @0"};
    // Three deletes empty the table and the cursor goes to -1. The fourth finds no row and reports
    // nothing.
    QTest::newRow("delete every row") << "delete, delete, delete, delete" << QStringList() << -1 << "browse" << true
                                      << QStringList{"removing 0-0", "removed @0",  "removing 0-0", "removed @0",
                                                     "removing 0-0", "removed @-1", "moved -1"};
    // The arguments are the first row and a count. Two rows vanish above row 2, so the cursor
    // stays on C and its number drops to 0.
    QTest::newRow("rows removed above the cursor: it keeps its row")
        << "move 2, remove 0 2" << QStringList{"C"} << 0 << "browse" << false
        << QStringList{"moved 2", "removing 0-1", "removed @0", "moved 0"};
    // A range that is only partly valid is refused as a whole: "remove 2 2" would reach row 3, so
    // row 2 is not removed either.
    QTest::newRow("positions outside the table: nothing happens")
        << "insertRow 4, insertRow -1, remove 2 2, remove 0 0, remove -1 1, move 3, move -1" << abc << 0 << "browse"
        << false << QStringList();
}

void TestRecordCursor::script()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, rows);
    QFETCH(int, current);
    QFETCH(QString, state);
    QFETCH(bool, eof);
    QFETCH(QStringList, events);
    for (const QString &step : steps.split(QStringLiteral(", ")))
        run(step);
    QCOMPARE(m_recorder.events, events);
    QCOMPARE(firstFieldTexts(m_rows), rows);
    QCOMPARE(m_cursor.row(), current);
    // With an empty table current is -1. Both sides then give an empty string, as
    // QStringList::value() allows an index out of range.
    QCOMPARE(m_cursor.value(0).toString(), rows.value(current));
    const QStringList states{"browse", "edit", "insert"};
    QCOMPARE(states.at(int(m_cursor.state())), state);
    QCOMPARE(m_cursor.eof(), eof);
    // Holds after every script: unsaved changes can exist only while a row is being edited or
    // inserted.
    QVERIFY(!m_cursor.isModified() || m_cursor.state() != RecordCursor::State::Browse);
}

void TestRecordCursor::waitsForCreatedRows()
{
    // Uses rows of its own, since those of init() are already created.
    TableRows declared;
    declared.addFieldDef(QStringLiteral("ID"), TableField::Type::String, 1);
    Recorder recorder;
    RecordCursor cursor(declared, &recorder);
    recorder.cursor = &cursor;
    // Until create() is called, adding a row does nothing at all: no row, no state change and no
    // event. The same cursor works as soon as the rows exist.
    cursor.append();
    cursor.insert();
    QCOMPARE(declared.rowCount(), 0);
    QCOMPARE(cursor.state(), RecordCursor::State::Browse);
    QCOMPARE(recorder.events, QStringList());
    declared.create();
    cursor.append();
    QCOMPARE(declared.rowCount(), 1);
    QCOMPARE(cursor.state(), RecordCursor::State::Insert);
}

void TestRecordCursor::noCurrentRow()
{
    // Three deletes for the three rows of init(), leaving the cursor without a row.
    m_cursor.deleteRecord();
    m_cursor.deleteRecord();
    m_cursor.deleteRecord();
    m_recorder.events.clear();
    QString error;
    // A write without a current row fails with a message, while reading gives a null value.
    QVERIFY(!m_cursor.setValue(0, QStringLiteral("A"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m_cursor.value(0).isNull());
    // None of these three may leave Browse or report anything when there is no row to work on.
    m_cursor.edit();
    m_cursor.cancel();
    m_cursor.next();
    QCOMPARE(m_cursor.state(), RecordCursor::State::Browse);
    QCOMPARE(m_recorder.events, QStringList());
    // On an empty table insert() puts the row at the top.
    m_cursor.insert();
    QCOMPARE(m_cursor.row(), 0);
    // The new row accepts values at once, and the text "12.5" is stored in the Float field as a
    // number.
    QVERIFY(m_cursor.setValue(1, QStringLiteral("12.5"), &error));
    QCOMPARE(m_cursor.value(1).toDouble(), 12.5);
}

QTEST_GUILESS_MAIN(TestRecordCursor)
#include "tst_recordcursor.moc"
