/*
 * Checks a TableRows in three respects: when field definitions take effect, how values are
 * converted or refused, and how rows are inserted and removed. Qt Test calls init() before each
 * test function and before each of its data rows, so every case starts from the same rows A, B and
 * C with amount 1.0. setValue() and insertAndRemove() work on that shared table, while
 * definitionsTakeEffectOnCreate() builds its own to watch it before create().
 */
#include "tablerows.h"
#include "tablerowstesting.h"

#include <QtTest>

class TestTableRows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void definitionsTakeEffectOnCreate();
    void setValue_data();
    void setValue();
    void insertAndRemove_data();
    void insertAndRemove();

private:
    TableRows m_rows;
};

void TestTableRows::init()
{
    // A fresh table drops the definitions and rows the case before left in m_rows.
    m_rows = TableRows();
    m_rows.addFieldDef(QStringLiteral("CODE"), TableField::Type::String, 2);
    m_rows.addFieldDef(QStringLiteral("RAMT"), TableField::Type::Float);
    m_rows.create();
    appendTexts(&m_rows, {"A", "B", "C"});
    // 1.0 rather than null, so that setValue() can tell an amount left alone from one that was
    // cleared.
    for (int row = 0; row < m_rows.rowCount(); ++row)
        QVERIFY(m_rows.setValue(row, 1, 1.0));
    // A failure here makes Qt Test skip the test function, so no case runs on a half-filled table.
    QCOMPARE(firstFieldTexts(m_rows), QStringList({"A", "B", "C"}));
}

void TestTableRows::definitionsTakeEffectOnCreate()
{
    TableRows rows;
    rows.addFieldDef(QStringLiteral("CODE"), TableField::Type::String, 2);
    rows.addIndexDef(QStringLiteral("codeIndex"), QStringLiteral("CODE"));
    // Until create() the definitions only wait: no fields, not active, and an insert is refused
    // without adding a row.
    QCOMPARE(rows.fieldCount(), 0);
    QVERIFY(!rows.isActive());
    QVERIFY(!rows.insertRow(0));
    QCOMPARE(rows.rowCount(), 0);

    rows.create();
    QVERIFY(rows.isActive());
    QCOMPARE(rows.fieldCount(), 1);
    QCOMPARE(rows.indexDefs().size(), 1);
    QVERIFY(rows.insertRow(0));
    // A field declared later waits for the next create(), which starts
    // the table empty again.
    rows.addFieldDef(QStringLiteral("RAMT"), TableField::Type::Float);
    QCOMPARE(rows.fieldCount(), 1);
    QCOMPARE(rows.row(0).size(), 1);
    rows.create();
    QCOMPARE(rows.fieldCount(), 2);
    // Field names are found whatever their case: RAMT was declared, ramt is looked up.
    QCOMPARE(rows.fieldIndex(QStringLiteral("ramt")), 1);
    QCOMPARE(rows.rowCount(), 0);
    QVERIFY(rows.insertRow(0));
    QCOMPARE(rows.row(0).size(), 2);

    // clear() keeps the fields: rows still go in.
    rows.clear();
    QCOMPARE(rows.rowCount(), 0);
    QVERIFY(rows.isActive());
    QCOMPARE(rows.fieldCount(), 2);
    QVERIFY(rows.insertRow(0));
}

void TestTableRows::setValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    // Invalid: refused.
    QTest::addColumn<QVariant>("stored");
    // setValue() takes the validity of this column as the expected outcome, so one column carries
    // both the verdict and the stored value.
    const QVariant refused;
    QTest::newRow("code that fits") << 1 << 0 << QVariant(QStringLiteral("XY")) << QVariant(QStringLiteral("XY"));
    QTest::newRow("code one byte too long") << 1 << 0 << QVariant(QStringLiteral("XYZ")) << refused;
    // One character, but two bytes in Big5, so it fills the width of 2 exactly; the width counts
    // bytes, not characters.
    QTest::newRow("code of a two-byte character")
        << 1 << 0 << QVariant(QStringLiteral("營")) << QVariant(QStringLiteral("營"));
    QTest::newRow("code Big5 cannot encode") << 1 << 0 << QVariant(QStringLiteral("营")) << refused;
    // The comma is dropped in the conversion: "2,500.5" is stored as the number 2500.5.
    QTest::newRow("amount typed with separators") << 1 << 1 << QVariant(QStringLiteral("2,500.5")) << QVariant(2500.5);
    QTest::newRow("amount as a whole number") << 1 << 1 << QVariant(7) << QVariant(7.0);
    QTest::newRow("amount not a number") << 1 << 1 << QVariant(QStringLiteral("twelve")) << refused;
    // Valid columns are 0 and 1 and valid rows 0 to 2, so the refused indexes here and below lie
    // just outside either end.
    QTest::newRow("no field past the last") << 1 << 2 << QVariant(QStringLiteral("X")) << refused;
    QTest::newRow("no field before the first") << 1 << -1 << QVariant(QStringLiteral("X")) << refused;
    QTest::newRow("no row past the last") << 3 << 0 << QVariant(QStringLiteral("X")) << refused;
    QTest::newRow("no row before the first") << -1 << 0 << QVariant(QStringLiteral("X")) << refused;
}

void TestTableRows::setValue()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    const bool accepted = stored.isValid();
    QString error;
    QCOMPARE(m_rows.setValue(row, column, value, &error), accepted);
    // An error text comes with a refusal and with nothing else.
    QCOMPARE(error.isEmpty(), accepted);
    // The value written is the converted one, of the field's type; a
    // refusal leaves every row as it was.
    QStringList expectedCodes{"A", "B", "C"};
    if (accepted && column == 0)
        expectedCodes[row] = stored.toString();
    QCOMPARE(firstFieldTexts(m_rows), expectedCodes);
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        const QVariant amount = m_rows.value(r, 1);
        if (accepted && column == 1 && r == row) {
            // QVariant can find an int 7 equal to a double 7.0, so the type is checked separately
            // from the value.
            QCOMPARE(amount.userType(), int(QMetaType::Double));
            QCOMPARE(amount, stored);
        } else {
            QCOMPARE(amount, QVariant(1.0));
        }
    }
}

void TestTableRows::insertAndRemove_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("codes");
    const QStringList abc{"A", "B", "C"};
    QTest::newRow("insert at the top") << true << 0 << 1 << true << QStringList{"", "A", "B", "C"};
    QTest::newRow("insert in the middle") << true << 2 << 1 << true << QStringList{"A", "B", "", "C"};
    // Row 3 equals the row count and appends; row 4 would leave a gap and is refused.
    QTest::newRow("insert at the end") << true << 3 << 1 << true << QStringList{"A", "B", "C", ""};
    QTest::newRow("insert past the end") << true << 4 << 1 << false << abc;
    QTest::newRow("insert before the top") << true << -1 << 1 << false << abc;
    QTest::newRow("remove the middle") << false << 1 << 1 << true << QStringList{"A", "C"};
    QTest::newRow("remove the last two") << false << 1 << 2 << true << QStringList{"A"};
    QTest::newRow("remove all") << false << 0 << 3 << true << QStringList();
    // Rows 2 and 3 are asked for but only row 2 exists: the whole removal is refused, not cut down
    // to what is there.
    QTest::newRow("remove past the end") << false << 2 << 2 << false << abc;
    QTest::newRow("remove none") << false << 0 << 0 << false << abc;
    QTest::newRow("remove before the top") << false << -1 << 1 << false << abc;
}

void TestTableRows::insertAndRemove()
{
    QFETCH(bool, insert);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(QStringList, codes);
    // insertRow() adds a single row, so count matters to removals alone.
    QCOMPARE(insert ? m_rows.insertRow(row) : m_rows.removeRows(row, count), accepted);
    QCOMPARE(firstFieldTexts(m_rows), codes);
    // A new row holds a null for each field.
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        QCOMPARE(m_rows.row(r).size(), m_rows.fieldCount());
        // An empty text in codes marks the inserted row. Its value must be a null, and those of A,
        // B and C must not.
        QCOMPARE(m_rows.value(r, 0).isNull(), codes.at(r).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTableRows)
#include "tst_tablerows.moc"
