#include "ledgerwindow.h"
#include "memorytable.h"
#include "zebdbgrid.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

namespace {

QString readerText(QObject *object, QAccessible::Text kind)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(kind) : QStringLiteral("(not accessible)");
}

// What a reader says on one cell: its column's title, then its text.
QString cellReading(Tzebdbgrid *grid, int row, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    if (!table || !table->tableInterface())
        return QStringLiteral("(no table)");
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    if (!cell || !cell->tableCellInterface())
        return QStringLiteral("(no cell)");
    const QList<QAccessibleInterface *> titles = cell->tableCellInterface()->columnHeaderCells();
    const QString title = titles.isEmpty() ? QStringLiteral("(no title)") : titles.first()->text(QAccessible::Name);
    return title + QLatin1Char(' ') + cell->text(QAccessible::Name);
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boxesAreNamedByTheirLabels();
    void cellsAreReadWithTheirTitles_data();
    void cellsAreReadWithTheirTitles();
    void chartsDescribeTheirPoints();
    void userRowsAreDescribedAsTyped();

private:
    std::unique_ptr<LedgerWindow> m_window;
};

void TestAccessibility::init()
{
    m_window = std::make_unique<LedgerWindow>();
    QVERIFY2(m_window->setUp(), qPrintable(m_window->ledger.lastOutput()));
    m_window->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form.get()));
}

void TestAccessibility::cleanup()
{
    m_window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestAccessibility::boxesAreNamedByTheirLabels()
{
    TFormVelmora *form = m_window->form.get();
    QCOMPARE(readerText(form->bsSkinEdit1, QAccessible::Name), QStringLiteral("查詢年度"));
    QCOMPARE(readerText(form->bsSkinEdit2, QAccessible::Name), QStringLiteral("月"));
    QCOMPARE(readerText(form->bsSkinButton1, QAccessible::Name), QStringLiteral("查詢"));
    QCOMPARE(readerText(form->Chart1, QAccessible::Name), QStringLiteral("長條圖"));
    QCOMPARE(readerText(form->Chart2, QAccessible::Name), QStringLiteral("圓餅圖"));

    // The label points at its box, so a reader can tie them together.
    QAccessibleInterface *year = QAccessible::queryAccessibleInterface(form->bsSkinEdit1);
    bool labelled = false;
    for (const auto &relation : year->relations(QAccessible::Label))
        labelled = labelled || relation.first->object() == form->bsSkinStdLabel1;
    QVERIFY(labelled);
}

void TestAccessibility::cellsAreReadWithTheirTitles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("reading");
    QTest::newRow("code") << 0 << 0 << QStringLiteral("類號 4");
    QTest::newRow("name") << 3 << 1 << QStringLiteral("類別 營業外收益");
    QTest::newRow("amount") << 0 << 2 << QStringLiteral("金額 1,234,567.89");
    QTest::newRow("negative amount") << 1 << 2 << QStringLiteral("金額 -250.50");
}

void TestAccessibility::cellsAreReadWithTheirTitles()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, reading);
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(cellReading(m_window->form->zebdbgrid1, row, column), reading);
}

void TestAccessibility::chartsDescribeTheirPoints()
{
    TFormVelmora *form = m_window->form.get();
    QCOMPARE(readerText(form->Chart1, QAccessible::Description), QStringLiteral("無資料"));
    QCOMPARE(readerText(form->Chart2, QAccessible::Description), QStringLiteral("無資料"));

    // Shares of the sum without signs: 2,001,250.50.
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    const QString march = QStringLiteral("4營業收入: 1,234,567.89 (61.7%)\n"
                                         "5營業成本: -250.50 (0.0%)\n"
                                         "6營業費用: 765,432.11 (38.2%)\n"
                                         "7營業外收益: 0.00 (0.0%)\n"
                                         "8營業外費用: 1,000.00 (0.0%)");
    QCOMPARE(readerText(form->Chart1, QAccessible::Description), march);
    QCOMPARE(readerText(form->Chart2, QAccessible::Description), march);

    // The next Query replaces the points, it does not add to them.
    m_window->query(QStringLiteral("2024"), QStringLiteral("04"));
    const QString april = QStringLiteral("4營業收入: 99.00 (100.0%)\n"
                                         "5營業成本: 0.00 (0.0%)\n"
                                         "6營業費用: 0.00 (0.0%)\n"
                                         "7營業外收益: 0.00 (0.0%)\n"
                                         "8營業外費用: 0.00 (0.0%)");
    QCOMPARE(readerText(form->Chart1, QAccessible::Description), april);
    QCOMPARE(readerText(form->Chart2, QAccessible::Description), april);
}

void TestAccessibility::userRowsAreDescribedAsTyped()
{
    // The charts hold labels as markup; the reader gets the text typed.
    TFormVelmora *form = m_window->form.get();
    MemoryTable *table = form->CDS_TMP;
    while (table->recordCount() > 1) {
        table->moveTo(1);
        table->deleteRecord();
    }
    table->append();
    QVERIFY(table->setFieldValue(QStringLiteral("id"), QStringLiteral("9")));
    QVERIFY(table->setFieldValue(QStringLiteral("name"), QStringLiteral("R&D<b>")));
    table->post();

    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    const QString expected = QStringLiteral("4營業收入: 1,234,567.89 (100.0%)\n9R&D<b>: 0.00 (0.0%)");
    QCOMPARE(readerText(form->Chart1, QAccessible::Description), expected);
    QCOMPARE(readerText(form->Chart2, QAccessible::Description), expected);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
