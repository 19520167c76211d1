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

private:
    MemoryTable *m_table = nullptr;
};

void TestMemoryTable::init()
{
    m_table = new MemoryTable;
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
    QVERIFY(!m_table->setFieldValue(QStringLiteral("missing"), 1, &error));
    QVERIFY(error.contains(QStringLiteral("missing")));
}

void TestMemoryTable::cursorWalk()
{
    m_table->first();
    QVERIFY(m_table->eof());
    for (const char *id : {"4", "5", "6"}) {
        m_table->append();
        m_table->setFieldValue(0, QString::fromLatin1(id));
        m_table->post();
    }
    QStringList seen;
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
    QTest::newRow("name of exactly 10 Big5 bytes") << 1 << QStringLiteral("營業外費用") << true;
    QTest::newRow("name of 11 bytes") << 1 << QStringLiteral("營業外費用X") << false;
    QTest::newRow("ascii name of 10") << 1 << QStringLiteral("0123456789") << true;
    QTest::newRow("name Big5 cannot encode") << 1 << QStringLiteral("收入😀") << false;
    QTest::newRow("simplified-only character") << 1 << QStringLiteral("营业") << false;
    QTest::newRow("code of one character") << 0 << QStringLiteral("9") << true;
    QTest::newRow("code of two characters") << 0 << QStringLiteral("41") << false;
    QTest::newRow("code of one two-byte character") << 0 << QStringLiteral("營") << false;
    QTest::newRow("empty code") << 0 << QString() << true;
}

void TestMemoryTable::textFieldLimits()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    m_table->append();
    m_table->setFieldValue(field, QStringLiteral("1"));
    QSignalSpy refused(m_table, &MemoryTable::editRefused);
    // Through the model, as the grid edits.
    QCOMPARE(m_table->setData(m_table->index(0, field), value), accepted);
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
    QTest::newRow("large, never exponent") << QVariant(1.5e15) << "1,500,000,000,000,000.00";
    QTest::newRow("typed with separators") << QVariant(QStringLiteral("2,500.5")) << "2,500.50";
}

void TestMemoryTable::amounts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    m_table->append();
    QVERIFY(m_table->setFieldValue(2, value));
    const QModelIndex cell = m_table->index(0, 2);
    QCOMPARE(m_table->data(cell).toString(), display);
    QCOMPARE(Qt::Alignment(m_table->data(cell, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
             Qt::AlignRight);
    QVERIFY(!m_table->setData(cell, QStringLiteral("twelve")));
}

void TestMemoryTable::cancelUndoes()
{
    m_table->append();
    m_table->setFieldValue(0, QStringLiteral("4"));
    m_table->post();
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
    m_table->addIndexDef(QStringLiteral("idIndex"), QStringLiteral("ID"));
    for (const char *id : {"8", "4", "6"}) {
        m_table->append();
        m_table->setFieldValue(0, QString::fromLatin1(id));
    }
    QCOMPARE(m_table->indexDefs().size(), 1);
    QCOMPARE(m_table->data(m_table->index(0, 0)).toString(), QStringLiteral("8"));
    QCOMPARE(m_table->data(m_table->index(2, 0)).toString(), QStringLiteral("6"));
}

QTEST_GUILESS_MAIN(TestMemoryTable)
#include "tst_memorytable.moc"
