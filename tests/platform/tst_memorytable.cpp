/*
 * Drives a MemoryTable through its named fields, its cursor and its item-model interface, and
 * checks that the three agree. Before each test, and each of its data rows, init() builds an empty
 * table of three fields, and cleanup() deletes it, so no rows carry over. A row is written by
 * append() or insert(), then setFieldValue() or setData(), and then kept by post() or undone by
 * cancel(). Several tests leave out post() on purpose, because moving the cursor also ends an
 * edit: a changed new row is kept and an untouched one is dropped.
 */
#include "amountformat.h"
#include "memorytable.h"

#include <QSignalSpy>
#include <QtTest>

class TestMemoryTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldsByNameAndPosition();
    void cursorWalk();
    void textFieldLimits_data();
    void textFieldLimits();
    void amounts_data();
    void amounts();
    void cancelUndoes();
    void indexDeclaredNotSelected();
    void untouchedNewRowDropped_data();
    void untouchedNewRowDropped();
    void changedNewRowKept();
    void cursorAfterDeleting();

private:
    void fill(const QStringList &ids);
    QStringList ids() const;

    MemoryTable *m_table = nullptr;
};

// Leaves the cursor on the last row added, in Browse state, and later tests count on that
// position. The result of setFieldValue() is not checked, so each id has to fit the ID field,
// which holds one byte.
void TestMemoryTable::fill(const QStringList &ids)
{
    for (const QString &id : ids) {
        m_table->append();
        m_table->setFieldValue(0, id);
        m_table->post();
    }
}

// Reads through the model and not with first() and next(), because moving the cursor would end a
// pending edit and could drop the very row a test wants to see.
QStringList TestMemoryTable::ids() const
{
    QStringList all;
    for (int row = 0; row < m_table->rowCount(); ++row)
        all << m_table->data(m_table->index(row, 0)).toString();
    return all;
}

void TestMemoryTable::init()
{
    m_table = new MemoryTable;
    // The tests address these fields by position as well: 0 is ID, 1 is NAME and 2 is RAMT. The
    // sizes 1 and 10 are the limits that textFieldLimits() probes.
    m_table->addFieldDef(QStringLiteral("ID"), MemoryTable::FieldType::String, 1);
    m_table->addFieldDef(QStringLiteral("NAME"), MemoryTable::FieldType::String, 10);
    m_table->addFieldDef(QStringLiteral("RAMT"), MemoryTable::FieldType::Float);
    m_table->createDataSet();
}

void TestMemoryTable::cleanup()
{
    delete m_table;
}

void TestMemoryTable::fieldsByNameAndPosition()
{
    // Names are matched without regard to case, and an unknown name gives -1.
    QCOMPARE(m_table->fieldIndex(QStringLiteral("ramt")), 2);
    QCOMPARE(m_table->fieldIndex(QStringLiteral("Name")), 1);
    QCOMPARE(m_table->fieldIndex(QStringLiteral("nope")), -1);
    m_table->append();
    QVERIFY(m_table->setFieldValue(QStringLiteral("id"), QStringLiteral("7")));
    QVERIFY(m_table->setFieldValue(QStringLiteral("NaMe"), QStringLiteral("營業外收益")));
    QVERIFY(m_table->setFieldValue(2, 12.5));
    m_table->post();
    QCOMPARE(m_table->fieldText(0), QStringLiteral("7"));
    QCOMPARE(m_table->fieldText(QStringLiteral("NAME")), QStringLiteral("營業外收益"));
    QCOMPARE(m_table->fieldValue(QStringLiteral("Ramt")).toDouble(), 12.5);
    QCOMPARE(m_table->data(m_table->index(0, 1)).toString(), QStringLiteral("營業外收益"));
    QString error;
    // An unknown name makes the write fail, and the message has to quote that name.
    QVERIFY(!m_table->setFieldValue(QStringLiteral("missing"), 1, &error));
    QVERIFY(error.contains(QStringLiteral("missing")));
}

void TestMemoryTable::cursorWalk()
{
    // On an empty table eof() holds right after first(), so a loop like the one below would run
    // zero times.
    m_table->first();
    QVERIFY(m_table->eof());
    for (const char *id : {"4", "5", "6"}) {
        m_table->append();
        m_table->setFieldValue(0, QString::fromLatin1(id));
        m_table->post();
    }
    QStringList seen;
    // Reading C-style from row 0, next() on row 2 finds no further row and only sets eof(), which
    // is what ends the loop.
    for (m_table->first(); !m_table->eof(); m_table->next())
        seen << m_table->fieldText(0);
    QCOMPARE(seen, QStringList({"4", "5", "6"}));
    // Past the end the cursor stays on the last row.
    QCOMPARE(m_table->recNo(), 2);
}

void TestMemoryTable::textFieldLimits_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // The limit counts Big5 bytes, not characters: five Chinese characters take two bytes each, 10
    // in all, and the X of the next row makes 11.
    QTest::newRow("name of exactly 10 Big5 bytes") << 1 << QStringLiteral("營業外費用") << true;
    QTest::newRow("name of 11 bytes") << 1 << QStringLiteral("營業外費用X") << false;
    QTest::newRow("ascii name of 10") << 1 << QStringLiteral("0123456789") << true;
    QTest::newRow("name Big5 cannot encode") << 1 << QStringLiteral("收入😀") << false;
    // These characters are well under the limit in length, but Big5 has no code for the first one,
    // so the value is refused and not stored with a substitute.
    QTest::newRow("simplified-only character") << 1 << QStringLiteral("营业") << false;
    QTest::newRow("code of one character") << 0 << QStringLiteral("9") << true;
    QTest::newRow("code of two characters") << 0 << QStringLiteral("41") << false;
    // One character, yet two bytes in Big5, against a field size of 1.
    QTest::newRow("code of one two-byte character") << 0 << QStringLiteral("營") << false;
    QTest::newRow("empty code") << 0 << QString() << true;
}

void TestMemoryTable::textFieldLimits()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    m_table->append();
    // Gives the field a known earlier value that fits both text fields, so that a refusal can be
    // seen to leave it in place.
    m_table->setFieldValue(field, QStringLiteral("1"));
    // Set up after the first write, so that it counts only what setData() below causes.
    QSignalSpy refused(m_table, &MemoryTable::editRefused);
    // Through the model, as the grid edits.
    QCOMPARE(m_table->setData(m_table->index(0, field), value), accepted);
    // A refused value leaves the old one whole; nothing is cut to fit. The signal comes once for a
    // refusal and not at all for an accepted value.
    QCOMPARE(m_table->fieldText(field), accepted ? value : QStringLiteral("1"));
    QCOMPARE(refused.count(), accepted ? 0 : 1);
}

void TestMemoryTable::amounts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    QTest::newRow("zero") << QVariant(0.0) << "0.00";
    QTest::newRow("thousands") << QVariant(1234567.891) << "1,234,567.89";
    QTest::newRow("negative") << QVariant(-98765.4) << "-98,765.40";
    // A general number format would turn a value of this size into exponent notation; the display
    // has to write out all its digits.
    QTest::newRow("large, never exponent") << QVariant(1.5e15) << "1,500,000,000,000,000.00";
    // Text is accepted for a Float field, group separators included: "2,500.5" is stored as 2500.5
    // and shown with two decimals.
    QTest::newRow("typed with separators") << QVariant(QStringLiteral("2,500.5")) << "2,500.50";
}

void TestMemoryTable::amounts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    m_table->append();
    QVERIFY(m_table->setFieldValue(2, value));
    const QModelIndex cell = m_table->index(0, 2);
    // The edit role gives the stored number, free of any display formatting.
    const double stored = m_table->data(cell, Qt::EditRole).toDouble();
    // The table shows a value's own text until a view says how amounts read.
    QCOMPARE(m_table->data(cell).toString(), QVariant(stored).toString());
    // From here on the display role takes its text from this function. The value is not written
    // again, so the comparison below shows that only the presentation changed.
    m_table->setDisplayText([](MemoryTable::FieldType type, const QVariant &amount) {
        return type == MemoryTable::FieldType::Float ? formatAmount(amount.toDouble()) : QString();
    });
    QCOMPARE(m_table->data(cell).toString(), display);
    QCOMPARE(Qt::Alignment(m_table->data(cell, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    // Text that is not a number is refused by the model's write path.
    QVERIFY(!m_table->setData(cell, QStringLiteral("twelve")));
}

void TestMemoryTable::cancelUndoes()
{
    m_table->append();
    m_table->setFieldValue(0, QStringLiteral("4"));
    m_table->post();
    // The row is already posted, so cancel() restores the posted "4" and keeps the row. After
    // append() below, cancel() has no earlier content to restore and removes the row, taking the
    // count from 2 back to 1.
    m_table->edit();
    m_table->setFieldValue(0, QStringLiteral("5"));
    m_table->cancel();
    QCOMPARE(m_table->fieldText(0), QStringLiteral("4"));
    m_table->append();
    QCOMPARE(m_table->rowCount(), 2);
    m_table->cancel();
    QCOMPARE(m_table->rowCount(), 1);
}

void TestMemoryTable::indexDeclaredNotSelected()
{
    // Declaring an index must not sort the rows: they stay in the order of entry, 8, 4, 6, where
    // an active index on ID would put 4 first.
    m_table->addIndexDef(QStringLiteral("idIndex"), QStringLiteral("ID"));
    // There is no post() here: the next append() ends the edit of the row before it, which stays
    // because it has a value.
    for (const char *id : {"8", "4", "6"}) {
        m_table->append();
        m_table->setFieldValue(0, QString::fromLatin1(id));
    }
    QCOMPARE(m_table->indexDefs().size(), 1);
    QCOMPARE(m_table->data(m_table->index(0, 0)).toString(), QStringLiteral("8"));
    QCOMPARE(m_table->data(m_table->index(2, 0)).toString(), QStringLiteral("6"));
}

// The ways of leaving a new row that the data rows below choose from. The metatype declaration
// lets QtTest carry the enum in a column, and it has to come before addColumn<Leave>().
enum class Leave { First, Next, MoveTo, Append };
Q_DECLARE_METATYPE(Leave)

void TestMemoryTable::untouchedNewRowDropped_data()
{
    QTest::addColumn<bool>("appended");
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("eof");
    const QStringList abc{"A", "B", "C"};
    QTest::newRow("appended, first") << true << Leave::First << 0 << abc << "A" << false;
    // Dropping row 3 puts the cursor back on C, and as no row follows, eof() becomes true.
    QTest::newRow("appended, next runs off the end") << true << Leave::Next << 0 << abc << "C" << true;
    QTest::newRow("appended, moved to the top") << true << Leave::MoveTo << 0 << abc << "A" << false;
    // Rows below the dropped one move up: row 2 was B while the new row
    // stood before it.
    QTest::newRow("inserted, moved to a row below") << false << Leave::MoveTo << 2 << abc << "B" << false;
    QTest::newRow("inserted, moved to a row above") << false << Leave::MoveTo << 0 << abc << "A" << false;
    // With the blank row 1 gone, B moves up into its place, so next() lands on B and does not skip
    // to C.
    QTest::newRow("inserted, next lands on the row after") << false << Leave::Next << 0 << abc << "B" << false;
    QTest::newRow("appended, another append")
        << true << Leave::Append << 0 << QStringList{"A", "B", "C", ""} << "" << false;
}

void TestMemoryTable::untouchedNewRowDropped()
{
    QFETCH(bool, appended);
    QFETCH(Leave, leave);
    QFETCH(int, target);
    QFETCH(QStringList, rows);
    QFETCH(QString, current);
    QFETCH(bool, eof);
    fill({"A", "B", "C"});
    if (appended) {
        m_table->append();
    } else {
        // The blank row goes in before B, giving A, blank, B, C, with the cursor on row 1.
        m_table->moveTo(1);
        m_table->insert();
    }
    // Confirms the starting point: the new row does exist and is untouched, so its absence later
    // is due to the move.
    QCOMPARE(m_table->rowCount(), 4);
    QCOMPARE(m_table->state(), MemoryTable::State::Insert);
    QVERIFY(!m_table->isModified());
    switch (leave) {
    case Leave::First:
        m_table->first();
        break;
    case Leave::Next:
        m_table->next();
        break;
    case Leave::MoveTo:
        // The target is counted while the blank row is still there, and only the MoveTo cases use
        // it.
        QVERIFY(m_table->moveTo(target));
        break;
    case Leave::Append:
        m_table->append();
        break;
    }
    QCOMPARE(ids(), rows);
    QCOMPARE(m_table->fieldText(0), current);
    QCOMPARE(m_table->eof(), eof);
}

void TestMemoryTable::changedNewRowKept()
{
    fill({"A", "B"});
    // Exactly one signal is expected at the end. fill() leaves the cursor on row 1, so moveTo(1)
    // changes nothing, and insert() puts the new row at that same position; only first() changes
    // the row number.
    QSignalSpy moved(m_table, &MemoryTable::cursorMoved);
    m_table->moveTo(1);
    m_table->insert();
    // Only the current row takes a write; another row is left as it is.
    QVERIFY(!m_table->setData(m_table->index(0, 0), QStringLiteral("Y")));
    QVERIFY(!m_table->isModified());
    // The same call succeeds on row 1, the cursor's row, and marks the new row as modified, which
    // is what saves it from being dropped by first().
    QVERIFY(m_table->setData(m_table->index(1, 0), QStringLiteral("X")));
    QVERIFY(m_table->isModified());
    m_table->first();
    QCOMPARE(ids(), QStringList({"A", "X", "B"}));
    QCOMPARE(m_table->state(), MemoryTable::State::Browse);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(0).toInt(), 0);
    // A row that was only opened for editing stays as it was.
    m_table->edit();
    m_table->next();
    QCOMPARE(ids(), QStringList({"A", "X", "B"}));
    QCOMPARE(m_table->fieldText(0), QStringLiteral("X"));
}

void TestMemoryTable::cursorAfterDeleting()
{
    fill({"A", "B", "C", "D"});
    // Traced through: deleting B leaves A, C, D with the cursor on C, which has taken row 1.
    // Moving to 2 reaches D, and removing A above it turns D's row number into 1.
    m_table->moveTo(1);
    m_table->deleteRecord();
    QCOMPARE(m_table->fieldText(0), QStringLiteral("C"));
    // A row removed above the cursor leaves it on its own row.
    m_table->moveTo(2);
    m_table->removeRows(0, 1);
    QCOMPARE(m_table->fieldText(0), QStringLiteral("D"));
    QCOMPARE(m_table->recNo(), 1);
    // Deleting the last row moves up to the new last one.
    m_table->deleteRecord();
    QCOMPARE(m_table->fieldText(0), QStringLiteral("C"));
    m_table->deleteRecord();
    QCOMPARE(m_table->rowCount(), 0);
    QCOMPARE(m_table->recNo(), -1);
    QVERIFY(m_table->eof());
    // With no row left, a further delete does nothing.
    m_table->deleteRecord();
    QCOMPARE(m_table->rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestMemoryTable)
#include "tst_memorytable.moc"
