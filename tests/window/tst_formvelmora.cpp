/*
 * Drives the real query window against a ledger database and checks what its table, bar chart, pie
 * chart, tooltips and message boxes then show. One ledger is filled before the first test and
 * shared by the whole run, while a new window and data module are built and destroyed around each
 * test and each data row. A test sets up the category table if it needs to, puts a year and month
 * through the window's own click handler, then reads the amounts back from the table and the
 * points back from both charts. Because the ledger is shared, a test that adds a row to it also
 * has to take it out again.
 */
#include "amountformat.h"
#include "businessskinform.h"
#include "chartpointsmodel.h"
#include "charttooltips.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "monthlyquery.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "testledger.h"
#include "zebdbgrid.h"

#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>
#include <QtTest>

#include <memory>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 keeps the chart classes in a namespace of their own and Qt 6 has them at global scope, so
// the unqualified names below need this only for Qt 5.
QT_CHARTS_USE_NAMESPACE
#endif

namespace {

// One chart point in a form that QCOMPARE can compare and print, so that bars, slices and expected
// values can be checked as whole lists.
struct Point
{
    QString label;
    double value;
    // qFuzzyCompare is relative, so a tiny rounding residue would never match 0. Adding 1 to both
    // sides compares about 1 with 1 instead.
    bool operator==(const Point &o) const { return label == o.label && qFuzzyCompare(value + 1, o.value + 1); }
};
// QCOMPARE finds this overload by argument lookup, which is why it sits in the same namespace as
// Point. The returned buffer is freed by QtTest. A failed comparison prints, for example,
// "4營業收入=3000.50".
char *toString(const Point &p)
{
    return QTest::toString(QStringLiteral("%1=%2").arg(p.label).arg(p.value, 0, 'f', 2));
}

// Rebuilds the points from the chart itself: labels from the category axis, values from the first
// bar set. The set has to exist even before any query, since its count is read; the axis needs a
// category for each value in it.
QList<Point> barPoints(TFormVelmora &form)
{
    auto *bars = qobject_cast<QBarSeries *>(form.Chart1->chart()->series().value(0));
    auto *axis = qobject_cast<QBarCategoryAxis *>(form.Chart1->chart()->axes(Qt::Horizontal).value(0));
    QList<Point> points;
    QBarSet *set = bars->barSets().value(0);
    for (int i = 0; i < set->count(); ++i)
        points.append({axis->at(i), set->at(i)});
    return points;
}

// Takes the points from the model, but only after checking each slice against them, so one list
// vouches for both.
QList<Point> piePoints(TFormVelmora &form)
{
    // The pie draws sizes without sign; the model holds the points themselves.
    auto *pie = qobject_cast<QPieSeries *>(form.Chart2->chart()->series().value(0));
    QList<Point> points;
    for (int i = 0; i < pie->count(); ++i) {
        // Slices and model points are matched by index, so they must stay in the same order.
        const ChartPoint point = form.chartPoints()->at(i);
        // A total of -150.25 must be drawn as a slice of 150.25, and the slice label must be the
        // escaped form of the model's label. On a mismatch the list comes back empty, which a
        // caller expecting points sees as a failed comparison.
        if (pie->slices().at(i)->value() != qAbs(point.amount)
            || pie->slices().at(i)->label() != point.label.toHtmlEscaped())
            return {};
        points.append({point.label, point.amount});
    }
    return points;
}

// Class number followed by class name, in the row order of the category table; pointsOf relies on
// that order.
const QStringList Labels = {QStringLiteral("4營業收入"), QStringLiteral("5營業成本"), QStringLiteral("6營業費用"),
                            QStringLiteral("7營業外收益"), QStringLiteral("8營業外費用")};

// Pairs the values with Labels by position, so it takes at most five of them. For example {10, 20}
// gives the points of classes 4 and 5.
QList<Point> pointsOf(const QList<double> &values)
{
    QList<Point> points;
    for (int i = 0; i < values.size(); ++i)
        points.append({Labels.at(i), values.at(i)});
    return points;
}

// The override cursor, as a number (-1 for none), each time the grid's
// table got an amount, and each time a message box came up.
class CursorWatch : public QObject
{
public:
    explicit CursorWatch(QAbstractItemModel *table)
    {
        // With this object as context the connection ends when the watch is destroyed, so a watch
        // local to a test leaves nothing behind on the table.
        connect(table, &QAbstractItemModel::dataChanged, this, [this] { whileFilling << current(); });
        // A filter on the application sees the events of every widget, including a message box
        // that does not exist yet when the watch is made.
        qApp->installEventFilter(this);
    }
    static int current()
    {
        const QCursor *cursor = QApplication::overrideCursor();
        // Cursor shapes start at 0 for the arrow, so "no override" needs a value outside that
        // range.
        return cursor ? int(cursor->shape()) : -1;
    }
    QList<int> whileFilling;
    QList<int> atMessageBox;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched))
            atMessageBox << current();
        // Returning false passes the event on; the watch only observes and must not swallow the
        // show event.
        return false;
    }
};

} // namespace

// QtTest runs the private slots in the order declared here, except for the setup and cleanup slots
// and the _data slots, each of which supplies the rows for the test of the same name.
class TestFormVelmora : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void inputBoxes();
    void categoryTable();
    void categoryTableRefusalIsShown();
    void typedAmountKeepsItsDigits_data();
    void typedAmountKeepsItsDigits();
    void chartsBeforeQuery();

    void periodText_data();
    void periodText();
    void amountFromText_data();
    void amountFromText();
    void query_data();
    void query();
    void queryTwiceGivesFivePoints();
    void emptiedTableRunsNoQuery();
    void appendedRowTakesPart();
    void labelsArePlainText();
    void failingRowStopsTheLoop();
    void enterRunsTheQuery();
    void hoverTexts();
    void barChartPans();

private:
    // Calls the click handler directly, without needing focus or a real mouse click.
    void runQuery(const QString &year, const QString &month);

    // Shared by all tests, unlike the two members below, which init() replaces for each of them.
    TestLedger m_ledger;
    std::unique_ptr<TFormVelmora> m_form;
    std::unique_ptr<TDataModPub> m_module;
};

// Fills the ledger that the expected values in this class are computed from. March 2024 gives
// class 4 the sum 1000.50 + 2000 = 3000.50, class 5 800 and class 6 -150.25; class 8 has only a
// NULL amount and class 7 no row. Rows 8 to 11 carry oddly written dates, to show which texts
// count as part of a period.
void TestFormVelmora::initTestCase()
{
    QVERIFY2(m_ledger.create(), qPrintable(m_ledger.lastOutput()));
    QVERIFY2(m_ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/05', '4101', 1000.50);"
                                         "INSERT INTO ACC_MAST VALUES (2, '2024/03/20', '4102', 2000);"
                                         "INSERT INTO ACC_MAST VALUES (3, '2024/03/07', '5101', 800);"
                                         "INSERT INTO ACC_MAST VALUES (4, '2024/03/31', '6101', -150.25);"
                                         "INSERT INTO ACC_MAST VALUES (5, '2024/03/15', '8101', NULL);"
                                         "INSERT INTO ACC_MAST VALUES (6, '2024/04/01', '4101', 5);"
                                         "INSERT INTO ACC_MAST VALUES (7, '2023/03/01', '4101', 7);"
                                         "INSERT INTO ACC_MAST VALUES (8, ' 2024/03/1', '4101', 9);"
                                         "INSERT INTO ACC_MAST VALUES (9, '2024/3/05', '5101', 11);"
                                         "INSERT INTO ACC_MAST VALUES (10, '2024/ 3/05', '6101', 13);"
                                         "INSERT INTO ACC_MAST VALUES (11, '24/03/05', '7101', 17);")),
             qPrintable(m_ledger.lastOutput()));
    m_ledger.writeConfig();
}

// Runs before each test and before each data row, so no query starts with amounts or chart points
// left by an earlier one. The wait makes sure the window is really on screen before sizes, focus
// or painting matter.
void TestFormVelmora::init()
{
    m_form = std::make_unique<TFormVelmora>();
    m_module = std::make_unique<TDataModPub>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Destroys the window before the data module, the reverse of what plain member destruction would
// do, then checks that no top-level widget, such as a forgotten message box, outlives the test.
void TestFormVelmora::cleanup()
{
    m_form.reset();
    m_module.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestFormVelmora::runQuery(const QString &year, const QString &month)
{
    m_form->bsSkinEdit1->setText(year);
    m_form->bsSkinEdit2->setText(month);
    m_form->bsSkinButton1Click();
}

// Checks the geometry at the design size and again after a resize. The three stacked panels fill
// the client height: 41 + 400 + 30 = 471.
void TestFormVelmora::layout()
{
    TFormVelmora &f = *m_form;
    QCOMPARE(f.objectName(), QStringLiteral("FormVelmora"));
    QCOMPARE(f.windowTitle(), QStringLiteral("月營收費用分析圖"));
    // The client area; the skin's frame and caption come on top.
    QCOMPARE(f.bsBusinessSkinForm1->clientArea()->size(), QSize(791, 471));
    QCOMPARE(f.bsSkinPanel1->geometry(), QRect(0, 0, 791, 41));
    QCOMPARE(f.bsSkinPanel3->geometry(), QRect(0, 471 - 30, 791, 30));
    QCOMPARE(f.bsSkinPanel2->geometry(), QRect(0, 41, 791, 400));
    QCOMPARE(f.bsSkinPanel4->width(), 288);
    QCOMPARE(f.Chart2->height(), 269);
    // bottom() is the last pixel row inside the chart, so a few pixels are allowed for the panel's
    // edge below it.
    QVERIFY(f.bsSkinPanel4->height() - f.Chart2->geometry().bottom() <= 3);
    // right() is the last pixel column inside the left pane, so a neighbour without a gap starts
    // one further.
    QCOMPARE(f.bsSkinPanel5->geometry().left(), f.bsSkinPanel4->geometry().right() + 1);
    QCOMPARE(f.bsSkinEdit1->geometry(), QRect(88, 13, 65, 20));
    QCOMPARE(f.bsSkinEdit2->geometry(), QRect(176, 13, 33, 20));
    QCOMPARE(f.bsSkinButton1->geometry(), QRect(248, 14, 75, 25));
    QCOMPARE(f.bsSkinStdLabel1->pos(), QPoint(24, 16));
    QCOMPARE(f.bsSkinStdLabel2->pos(), QPoint(160, 16));
    QCOMPARE(f.bsSkinStdLabel3->pos(), QPoint(216, 16));
    QCOMPARE(f.bsSkinStdLabel1->text(), QStringLiteral("查詢年度"));
    QCOMPARE(f.bsSkinStdLabel2->text(), QStringLiteral("年"));
    QCOMPARE(f.bsSkinStdLabel3->text(), QStringLiteral("月"));
    QCOMPARE(f.bsSkinButton1->text(), QStringLiteral("查詢"));
    // "MS Sans Serif" 8 points on the window, which the grid's cells
    // take, and on the grid's titles.
    for (const QFont &font : {f.font(), f.zebdbgrid1->font(), f.zebdbgrid1->horizontalHeader()->font()}) {
        QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(font.pointSize(), 8);
    }

    // The panes follow the window when it is resized.
    f.bsBusinessSkinForm1->resizeClient(QSize(1200, 800));
    // The new size reaches the panels through the event loop, so the first check waits for it; the
    // others can then compare directly.
    QTRY_COMPARE(f.bsSkinPanel1->size(), QSize(1200, 41));
    QCOMPARE(f.bsSkinPanel3->geometry(), QRect(0, 800 - 30, 1200, 30));
    QCOMPARE(f.bsSkinPanel4->width(), 288);
    QCOMPARE(f.Chart2->height(), 269);
    QVERIFY(f.Chart1->width() > 1200 - 288 - 20);
    // The grid takes the height the fixed parts leave: 800 - 41 - 30 - 269 = 460, with 20 pixels
    // allowed for borders.
    QVERIFY(f.zebdbgrid1->height() > 800 - 41 - 30 - 269 - 20);
    QCOMPARE(f.bsSkinButton1->geometry(), QRect(248, 14, 75, 25));

    // Every named component can be found by its name.
    for (const char *name :
         {"bsSkinPanel1", "bsSkinStdLabel1", "bsSkinEdit1", "bsSkinStdLabel2", "bsSkinEdit2", "bsSkinStdLabel3",
          "bsSkinButton1", "bsSkinPanel2", "bsSkinPanel4", "zebdbgrid1", "Chart2", "bsSkinPanel5", "Chart1",
          "bsSkinPanel3", "SQLDataSet1", "DataSetProvider1", "ClientDataSet1", "CDS_TMP"})
        QVERIFY2(f.findChild<QObject *>(QLatin1String(name)), name);
    // The loop above accepts any QObject; this lookup also checks that the name belongs to the
    // grid class.
    QVERIFY(f.findChild<Tzebdbgrid *>(QStringLiteral("zebdbgrid1")));
}

// Covers the tab order from year to month to button, and the length limits of four and two
// characters.
void TestFormVelmora::inputBoxes()
{
    TFormVelmora &f = *m_form;
    // QApplication::focusWidget() is null while no window of the application is active, so
    // activation has to come first.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.bsSkinEdit1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.bsSkinEdit2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.bsSkinButton1));

    f.bsSkinEdit1->clear();
    // The fifth digit must be dropped by the box itself, leaving "2024".
    QTest::keyClicks(f.bsSkinEdit1, QStringLiteral("20245"));
    QCOMPARE(f.bsSkinEdit1->text(), QStringLiteral("2024"));
    f.bsSkinEdit2->clear();
    QTest::keyClicks(f.bsSkinEdit2, QStringLiteral("123"));
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("12"));
    // No digit filter: anything may be typed.
    f.bsSkinEdit2->clear();
    QTest::keyClicks(f.bsSkinEdit2, QStringLiteral("a'"));
    QCOMPARE(f.bsSkinEdit2->text(), QStringLiteral("a'"));
}

// Checks the table as the window creates it, before any query: five classes, each with an amount
// of zero rather than an empty one.
void TestFormVelmora::categoryTable()
{
    MemoryTable *table = m_form->CDS_TMP;
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->columnCount(), 3);
    const QStringList ids = {"4", "5", "6", "7", "8"};
    const QStringList names = {"營業收入", "營業成本", "營業費用", "營業外收益", "營業外費用"};
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(table->data(table->index(row, 0)).toString(), ids.at(row));
        QCOMPARE(table->data(table->index(row, 1)).toString(), names.at(row));
        QCOMPARE(table->data(table->index(row, 2)).toString(), QStringLiteral("0.00"));
    }
    QCOMPARE(table->field(0).size, 1);
    // The limit counts bytes, as the refusal test below shows, so 10 holds the longest names, five
    // characters, at two bytes each.
    QCOMPARE(table->field(1).size, 10);
    QVERIFY(table->field(2).type == MemoryTable::FieldType::Decimal);
    QCOMPARE(table->indexDefs().value(0).name, QStringLiteral("idIndex"));
    QCOMPARE(m_form->zebdbgrid1->columnTitle(0), QStringLiteral("類號"));
    QCOMPARE(m_form->zebdbgrid1->columnTitle(1), QStringLiteral("類別"));
    QCOMPARE(m_form->zebdbgrid1->columnTitle(2), QStringLiteral("金額"));
    QCOMPARE(m_form->zebdbgrid1->columnWidth(2), 100);
    // The name column is wide enough for the longest name.
    const QFontMetrics metrics(m_form->zebdbgrid1->font());
    QVERIFY(m_form->zebdbgrid1->columnWidth(1) >= metrics.horizontalAdvance(names.at(4)));
}

void TestFormVelmora::typedAmountKeepsItsDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("held");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold and would round to an even
    // neighbour. The row passes only if the typed text stays decimal all the way.
    QTest::newRow("beyond a double's cents") << "9007199254740993.01"
                                             << "9,007,199,254,740,993.01"
                                             << "9007199254740993.01";
    QTest::newRow("Taiwanese notation") << "1,234.5"
                                        << "1,234.50"
                                        << "1234.50";
    QTest::newRow("blank: no amount") << ""
                                      << ""
                                      << "";
    // Refused with a message; the cell keeps what it had.
    QTest::newRow("not a number") << "12x"
                                  << "0.00"
                                  << "0.00";
}

// Types into the amount cell of the first row through the grid's own editor, then compares both
// the text shown, with thousands separators, and the value held, without them.
void TestFormVelmora::typedAmountKeepsItsDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, held);
    Tzebdbgrid *grid = m_form->zebdbgrid1;
    MemoryTable *table = m_form->CDS_TMP;
    grid->setFocus();
    grid->setCurrentIndex(table->index(0, 2));
    QTest::keyClick(grid, Qt::Key_F2);
    // F2 opens the editor and gives it the focus, which is how the test gets hold of a widget the
    // grid creates itself.
    auto editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("0.00"));
    editor->selectAll();
    // Typing an empty text sends no keys and would leave the selected "0.00" in place, so the
    // blank row deletes the selection instead.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, typed);
    // Made before Return is pressed, so that it is there for a box raised by the commit.
    MessageBoxCatcher boxes;
    // Qt's editors commit Return a moment later.
    QTest::keyClick(editor, Qt::Key_Return);
    // Of the data rows only the refused one expects "0.00", so that text selects the branch with
    // the message.
    if (shown == QLatin1String("0.00")) {
        QTRY_COMPARE(boxes.texts().size(), 1);
        QCOMPARE(boxes.texts().first(), QStringLiteral("\"12x\" is not a number."));
    } else {
        // Focus going back to the grid shows that the editor has closed and its value has been
        // committed.
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        QCOMPARE(boxes.texts(), QStringList());
    }
    QCOMPARE(table->index(0, 2).data().toString(), shown);
    // The edit role gives the stored value: "1,234.5" is shown as "1,234.50" but held as
    // "1234.50".
    QCOMPARE(table->index(0, 2).data(Qt::EditRole).toString(), held);
}

// Both charts must already have their series before the first query, though without points;
// barPoints and piePoints rely on that.
void TestFormVelmora::chartsBeforeQuery()
{
    QChart *bar = m_form->Chart1->chart();
    QChart *pie = m_form->Chart2->chart();
    QVERIFY(qobject_cast<QBarSeries *>(bar->series().value(0)));
    QVERIFY(qobject_cast<QPieSeries *>(pie->series().value(0)));
    QCOMPARE(bar->title(), QStringLiteral("TChart"));
    QVERIFY(bar->legend()->isVisible());
    QVERIFY(!pie->legend()->isVisible());
    QVERIFY(pie->axes().isEmpty());
    QCOMPARE(bar->axes().size(), 2);
    QCOMPARE(m_form->Chart1->rubberBand(), QChartView::RectangleRubberBand);
    QCOMPARE(m_form->Chart2->rubberBand(), QChartView::NoRubberBand);
    QVERIFY(barPoints(*m_form).isEmpty());
    QVERIFY(piePoints(*m_form).isEmpty());
}

void TestFormVelmora::categoryTableRefusalIsShown()
{
    // A category table whose first NAME field holds two bytes cannot take
    // the first name: the creation handler shows the table's own message,
    // once, and ends there, with the part of the table it built.
    MemoryTable narrow;
    narrow.addFieldDef(QStringLiteral("NAME"), MemoryTable::FieldType::String, 2);
    MemoryTable *own = m_form->CDS_TMP;
    // The handler works on whatever table this member points to, so the narrow one can be put in
    // its place for a single call.
    m_form->CDS_TMP = &narrow;
    MessageBoxCatcher boxes;
    m_form->FormCreate();
    // Put back before the first check: a failed QCOMPARE leaves the function at once, and the
    // window would be left pointing at a local table that is gone.
    m_form->CDS_TMP = own;
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("at most 2 bytes")), qPrintable(boxes.texts().first()));
    QCOMPARE(narrow.rowCount(), 1);
    // The ID was stored before the name was refused, so the partial row carries it.
    QCOMPARE(narrow.fieldText(QStringLiteral("ID")), QStringLiteral("4"));
    // The window is still there and its own table untouched.
    QVERIFY(m_form->isVisible());
    QCOMPARE(own->rowCount(), 5);
}

// Only the outer blanks and control characters of the year are removed; the month goes into the
// period exactly as typed.
void TestFormVelmora::periodText_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("period");
    QTest::newRow("plain") << "2024"
                           << "03"
                           << "2024/03";
    QTest::newRow("spaces around the year") << " 2024 "
                                            << "03"
                                            << "2024/03";
    QTest::newRow("control characters around the year") << "\t2024\r\n"
                                                        << "03"
                                                        << "2024/03";
    QTest::newRow("space inside the year kept") << "20 24"
                                                << "03"
                                                << "20 24/03";
    QTest::newRow("month not trimmed") << "2024"
                                       << " 3"
                                       << "2024/ 3";
    QTest::newRow("month not padded") << "2024"
                                      << "3"
                                      << "2024/3";
    // The slash is there even when both parts are empty, so the period is never an empty text.
    QTest::newRow("empty") << ""
                           << ""
                           << "/";
}

void TestFormVelmora::periodText()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QString, period);
    QCOMPARE(TFormVelmora::periodText(year, month), period);
}

void TestFormVelmora::amountFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("amount");
    QTest::newRow("exact text of a sum") << "987654321.99" << 987654321.99;
    QTest::newRow("negative") << "-300.50" << -300.5;
    QTest::newRow("blanks around") << "  12.50  " << 12.5;
    QTest::newRow("tab and line end around") << "\t12.5\r\n" << 12.5;
    // A sum over no rows is NULL in SQL and arrives as empty text; it has to count as zero, not as
    // an error.
    QTest::newRow("empty: no rows in the month") << "" << 0.0;
    QTest::newRow("only blanks") << "   " << 0.0;
    // The whole text must be a number; the leading "12" is not taken.
    QTest::newRow("not a number") << "12,5x" << 0.0;
}

void TestFormVelmora::amountFromText()
{
    QFETCH(QString, text);
    QFETCH(double, amount);
    QCOMPARE(MonthlyQuery::amountFromText(text), amount);
}

// The expected lists hold one total for each class from 4 to 8. They fit a comparison of the
// period with the first seven characters of the date.
void TestFormVelmora::query_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QList<double>>("expected");
    const QList<double> none = {0, 0, 0, 0, 0};
    // The NULL amount in class 8 and the missing rows in class 7 both come out as 0.
    QTest::newRow("normal month, some classes empty") << "2024"
                                                      << "03" << QList<double>{3000.5, 800, -150.25, 0, 0};
    QTest::newRow("other month") << "2024"
                                 << "04" << QList<double>{5, 0, 0, 0, 0};
    // The period is "2024/3", six characters, so it equals neither "2024/03" nor the "2024/3/"
    // that begins the date of row 9.
    QTest::newRow("one-digit month") << "2024"
                                     << "3" << none;
    // "2024/ 3" are the first seven characters of '2024/ 3/05', the row of 13 in class 6.
    QTest::newRow("space in the month is part of the period") << "2024"
                                                              << " 3" << QList<double>{0, 0, 13, 0, 0};
    // The period becomes "2024/3/", which matches the start of '2024/3/05', the row of 11 in class
    // 5.
    QTest::newRow("month with slash meets a one-digit date") << "2024"
                                                             << "3/" << QList<double>{0, 11, 0, 0, 0};
    // "24/03" does not match '24/03/05', although the date begins with it: the comparison is not a
    // prefix search.
    QTest::newRow("two-digit year") << "24"
                                    << "03" << none;
    QTest::newRow("empty boxes") << ""
                                 << "" << none;
    QTest::newRow("not numbers") << "abcd"
                                 << "ef" << none;
    // In this row and the two after it, characters with a meaning in SQL must act as ordinary text
    // of the period: no match, five zeros and no message.
    QTest::newRow("quote") << "2024"
                           << "'" << none;
    QTest::newRow("quotes and semicolon") << "';--"
                                          << "';" << none;
    QTest::newRow("comment marks") << "/*"
                                   << "*/" << none;
}

// Follows one query through everything it touches: messages, table, cursor, both charts, displayed
// text and the database.
void TestFormVelmora::query()
{
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QList<double>, expected);
    MessageBoxCatcher boxes;
    CursorWatch cursors(m_form->CDS_TMP);
    runQuery(year, month);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(amounts(m_form->CDS_TMP), expected);
    // The wait cursor shows while the amounts come in, and goes after.
    QVERIFY(!cursors.whileFilling.isEmpty());
    // The count equals the size only if every recorded cursor was the wait cursor; the check
    // before it keeps an empty list from passing.
    QCOMPARE(cursors.whileFilling.count(int(Qt::WaitCursor)), cursors.whileFilling.size());
    QCOMPARE(CursorWatch::current(), -1);
    QCOMPARE(barPoints(*m_form), pointsOf(expected));
    QCOMPARE(piePoints(*m_form), pointsOf(expected));
    // The grid shows the new amounts at once.
    QCOMPARE(m_form->CDS_TMP->data(m_form->CDS_TMP->index(0, 2)).toString(), formatAmount(expected.at(0)));

    // Nothing was changed in the database.
    QVariant fingerprint;
    // Sums the table up in one text: 11 rows, a total of 3712.25, and 10 amounts because one of
    // them is NULL. An added, removed or changed amount would alter it.
    QVERIFY2(m_ledger.exec({QStringLiteral("SELECT COUNT(*) || '/' || SUM(R_AMOUNT) || '/' || COUNT(R_AMOUNT)"
                                           " FROM ACC_MAST")},
                           &fingerprint),
             qPrintable(m_ledger.lastOutput()));
    QCOMPARE(fingerprint.toString(), QStringLiteral("11/3712.25/10"));
}

void TestFormVelmora::queryTwiceGivesFivePoints()
{
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    // A second query must replace the points; adding to them would give ten.
    QCOMPARE(barPoints(*m_form).size(), 5);
    QCOMPARE(piePoints(*m_form).size(), 5);
    // An all-zero month after it leaves nothing of the earlier one.
    runQuery(QStringLiteral("1999"), QStringLiteral("01"));
    QCOMPARE(piePoints(*m_form), pointsOf({0, 0, 0, 0, 0}));
    QCOMPARE(barPoints(*m_form), pointsOf({0, 0, 0, 0, 0}));
    // Three queries have run by now, and all of them used the one connection opened by the first.
    QCOMPARE(m_module->SQLConnection1->openCount(), 1);
}

// The category rows decide which sums are asked for, so with no rows left the query must finish
// without opening a connection, and clear both charts.
void TestFormVelmora::emptiedTableRunsNoQuery()
{
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(m_module->SQLConnection1->openCount(), 1);
    m_form->CDS_TMP->removeRows(0, m_form->CDS_TMP->rowCount());
    // Even without a reachable database nothing is asked.
    TestLedger none;
    // This ledger is never created, so an attempt to connect would fail and raise a message.
    none.useConfig();
    // A new module starts with its own unopened connection, so the count at the end covers only
    // the second query.
    m_module = std::make_unique<TDataModPub>();
    MessageBoxCatcher boxes;
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(barPoints(*m_form).isEmpty());
    QVERIFY(piePoints(*m_form).isEmpty());
    QCOMPARE(m_module->SQLConnection1->openCount(), 0);
}

// The window is not tied to its five standard classes: a row added with id "9" gets the total of
// the accounts that begin with 9.
void TestFormVelmora::appendedRowTakesPart()
{
    MemoryTable *table = m_form->CDS_TMP;
    table->append();
    QVERIFY(table->setFieldValue(QStringLiteral("id"), QStringLiteral("9")));
    QVERIFY(table->setFieldValue(QStringLiteral("name"), QStringLiteral("其他")));
    table->post();
    QVERIFY(m_ledger.exec({QStringLiteral("INSERT INTO ACC_MAST VALUES (100, '2031/01/02', '9101', 42)")}));
    runQuery(QStringLiteral("2031"), QStringLiteral("01"));
    // Deleted right after the query and before the comparisons, since a failing one would return
    // early and leave the row in the shared ledger.
    QVERIFY(m_ledger.exec({QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_SEQ = 100")}));
    QCOMPARE(amounts(table), QList<double>({0, 0, 0, 0, 0, 42}));
    QCOMPARE(barPoints(*m_form).last(), (Point{QStringLiteral("9其他"), 42}));
    QCOMPARE(piePoints(*m_form).last(), (Point{QStringLiteral("9其他"), 42}));
}

void TestFormVelmora::labelsArePlainText()
{
    MemoryTable *table = m_form->CDS_TMP;
    // setFieldValue writes to the current row, so the first one is selected before its name is
    // changed.
    table->moveTo(0);
    QVERIFY(table->setFieldValue(QStringLiteral("name"), QStringLiteral("<b>A&B")));
    table->post();
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    // piePoints takes its labels from the model, which keeps the text unescaped.
    QCOMPARE(piePoints(*m_form).first().label, QStringLiteral("4<b>A&B"));
    auto *pie = qobject_cast<QPieSeries *>(m_form->Chart2->chart()->series().value(0));
    // Chart labels are rendered as markup; what they hold shows the text as typed.
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("4&lt;b&gt;A&amp;B"));
    // barPoints reads the axis category, so here the escaped form is the expected one.
    QCOMPARE(barPoints(*m_form).first().label, QStringLiteral("4&lt;b&gt;A&amp;B"));
    // The negative total keeps its sign and is hatched, not drawn as a plain share.
    QPieSlice *negative = pie->slices().at(2);
    QCOMPARE(negative->value(), 150.25);
    QCOMPARE(m_form->chartPoints()->at(2).amount, -150.25);
    QCOMPARE(negative->brush().style(), Qt::BDiagPattern);
    QCOMPARE(pie->slices().at(0)->brush().style(), Qt::SolidPattern);
}

// Checks what an error halfway through leaves behind: totals fetched before it stay, later ones
// become empty, and the window can be used again.
void TestFormVelmora::failingRowStopsTheLoop()
{
    // A ledger whose amount raises an arithmetic error for class 6 only.
    TestLedger broken;
    // The amount is a computed column that divides by zero for accounts beginning with 6, so the
    // error arises only when class 6 is read, after classes 4 and 5 have succeeded.
    QVERIFY2(broken.create(QStringLiteral(
                 "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), AMT NUMERIC(15,2),"
                 " R_AMOUNT COMPUTED BY (CASE WHEN ACC_NO STARTING WITH '6' THEN AMT / 0 ELSE AMT END));")),
             qPrintable(broken.lastOutput()));
    QVERIFY(
        broken.run(QStringLiteral("INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '4101', 10);"
                                  "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '5101', 20);"
                                  "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '6101', 30);"
                                  "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '7101', 40);")));
    broken.writeConfig();

    MemoryTable *table = m_form->CDS_TMP;
    for (int row = 0; row < 5; ++row) {
        QVERIFY(table->moveTo(row));
        // 99 stands for amounts of an earlier query; any 99 still there afterwards would show that
        // a row had not been cleared.
        QVERIFY(table->setData(table->index(row, 2), 99.0));
    }
    MessageBoxCatcher boxes;
    // Made after the rows are filled with 99, since those changes happen without a wait cursor and
    // would be recorded too.
    CursorWatch cursors(table);
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(boxes.texts().size(), 1);
    // The error waits for the user with the normal cursor.
    QCOMPARE(cursors.atMessageBox, QList<int>({-1}));
    QCOMPARE(cursors.whileFilling.count(int(Qt::WaitCursor)), cursors.whileFilling.size());
    QCOMPARE(CursorWatch::current(), -1);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("divide"), Qt::CaseInsensitive)
                 || boxes.texts().first().contains(QStringLiteral("Arithmetic"), Qt::CaseInsensitive),
             qPrintable(boxes.texts().first()));
    // The rows after the failing one show no amount rather than one of
    // another Query.
    QCOMPARE(amountTexts(table), QStringList({"10.00", "20.00", "", "", ""}));
    const QList<Point> expected = {{Labels.at(0), 10}, {Labels.at(1), 20}};
    // The charts hold only the two finished classes, not five points with zeros for the rest.
    QCOMPARE(barPoints(*m_form), expected);
    QCOMPARE(piePoints(*m_form), expected);
    QVERIFY(m_form->isVisible());

    // Once the cause is gone the next Query succeeds on the same window.
    QVERIFY(broken.exec({QStringLiteral("DELETE FROM ACC_MAST WHERE ACC_NO STARTING WITH '6'")}));
    // Forgets the expected error, so that the next check covers the second query alone.
    boxes.clear();
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(boxes.texts(), QStringList());
    // Class 7 now gets its 40, and class 6 shows 0 because its only row was deleted.
    QCOMPARE(amounts(table), QList<double>({10, 20, 0, 40, 0}));
}

// Return must run the query from either box and must not close the window.
void TestFormVelmora::enterRunsTheQuery()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    for (QLineEdit *box : {m_form->bsSkinEdit1, m_form->bsSkinEdit2}) {
        QVERIFY(m_form->CDS_TMP->moveTo(0));
        // Overwrites the first amount in each round; otherwise the 5 left by the first box would
        // let the second pass without running a query.
        QVERIFY(m_form->CDS_TMP->setData(m_form->CDS_TMP->index(0, 2), 1.0));
        m_form->bsSkinEdit1->setText(QStringLiteral("2024"));
        m_form->bsSkinEdit2->setText(QStringLiteral("04"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(amounts(m_form->CDS_TMP), QList<double>({5, 0, 0, 0, 0}));
        QVERIFY(m_form->isVisible());
    }
}

// Checks the tooltip texts directly, then makes the pie emit its hover signal, so no real mouse
// movement is needed.
void TestFormVelmora::hoverTexts()
{
    MemoryTable *table = m_form->CDS_TMP;
    table->moveTo(1);
    QVERIFY(table->setFieldValue(QStringLiteral("name"), QStringLiteral("<i>成本")));
    table->post();
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    const ChartPointsModel *points = m_form->chartPoints();
    QCOMPARE(ChartToolTips::barText(points, 0), QStringLiteral("4營業收入: 3,000.50"));
    // At this stage the text is still unescaped; escaping happens when the tooltip is shown.
    QCOMPARE(ChartToolTips::barText(points, 1), QStringLiteral("5<i>成本: 800.00"));
    QCOMPARE(ChartToolTips::barText(points, 2), QStringLiteral("6營業費用: -150.25"));
    auto *pie = qobject_cast<QPieSeries *>(m_form->Chart2->chart()->series().value(0));
    // Shares of the sizes drawn: 3000.5 + 800 + 150.25 = 3950.75.
    QCOMPARE(ChartToolTips::sliceText(points, 0), QStringLiteral("4營業收入: 3,000.50 (75.9%)"));
    // The share uses the size drawn, the sign only appears in the amount: 150.25 / 3950.75 = 3.8%.
    QCOMPARE(ChartToolTips::sliceText(points, 2), QStringLiteral("6營業費用: -150.25 (3.8%)"));
    QCOMPARE(ChartToolTips::sliceText(points, 4), QStringLiteral("8營業外費用: 0.00 (0.0%)"));

    // Hovering shows it, as text, not markup.
    emit pie->hovered(pie->slices().at(1), true);
    QTRY_VERIFY(QToolTip::isVisible());
    // The escaped text sits inside a rich text tag, so the typed "<i>" is displayed as characters.
    // The share is 800 / 3950.75 = 20.2%.
    QCOMPARE(QToolTip::text(), QStringLiteral("<qt>5&lt;i&gt;成本: 800.00 (20.2%)</qt>"));
    emit pie->hovered(pie->slices().at(1), false);
    // The tooltip does not have to vanish at once, hence the waiting check.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// Drags with the middle button, since the left one draws the zoom rectangle on this chart.
void TestFormVelmora::barChartPans()
{
    runQuery(QStringLiteral("2024"), QStringLiteral("03"));
    auto *axis = qobject_cast<QValueAxis *>(m_form->Chart1->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // Both limits are read after the query, which may itself set the range, and before the drag.
    const double low = axis->min();
    const double high = axis->max();
    QWidget *viewport = m_form->Chart1->viewport();
    // Sends the event straight to the viewport, where a graphics view receives its mouse input. It
    // is handled before the call returns, so the axis can be checked without waiting.
    auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    const QPoint start = viewport->rect().center();
    send(QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
    // A move has no button of its own; the held middle button appears only in the button state.
    send(QEvent::MouseMove, start + QPoint(0, 40), Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseButtonRelease, start + QPoint(0, 40), Qt::MiddleButton, Qt::NoButton);
    // Dragged down, the bars follow the pointer: the same span, higher up.
    QVERIFY(axis->min() > low);
    QVERIFY(axis->max() > high);
    // An unchanged span tells panning from zooming, which would also move the limits.
    QCOMPARE(axis->max() - axis->min(), high - low);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFormVelmora)
#include "tst_formvelmora.moc"
