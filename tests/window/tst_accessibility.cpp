/*
 * Checks what a screen reader gets from the window: names, descriptions, roles, focus moves and
 * announcements. Each test row runs on a fresh window over its own ledger, built in init and torn
 * down in cleanup. The free functions read Qt's accessibility interfaces and send keys, and the
 * tests combine them with LedgerWindow::query. Where events are counted or their order matters,
 * the AccessibilityRecorder is created after the starting focus is set, so that only what follows
 * is on record. Results that may arrive on a later turn of the event loop are awaited with
 * QTRY_COMPARE.
 */
#include "accessibility.h"
#include "accessibilityrecorder.h"
#include "businessskinform.h"
#include "ledgerwindow.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "popupmenu.h"
#include "querystatus.h"
#include "skincaptionbar.h"
#include "zebdbgrid.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QtTest>

namespace {

// An object without an interface gives a marker text instead of an empty string, so a failed
// comparison tells a missing interface from a missing name.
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
    // Row and column count from zero and leave out the indicator column. After the March Query,
    // row 0 and column 2 give the title 金額 and the text 1,234,567.89, joined by one space.
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    if (!cell || !cell->tableCellInterface())
        return QStringLiteral("(no cell)");
    const QList<QAccessibleInterface *> titles = cell->tableCellInterface()->columnHeaderCells();
    const QString title = titles.isEmpty() ? QStringLiteral("(no title)") : titles.first()->text(QAccessible::Name);
    return title + QLatin1Char(' ') + cell->text(QAccessible::Name);
}

// Every object a reader can walk to from `root`, depth first.
QList<QAccessibleInterface *> accessibleTree(QAccessibleInterface *root)
{
    // The root comes first, then each child with its whole subtree. Children that come back null
    // are skipped, but the root itself has to be a valid interface, as it is used at once.
    QList<QAccessibleInterface *> all{root};
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *child = root->child(i))
            all += accessibleTree(child);
    return all;
}

// The role is written in hexadecimal. Table cells have no QObject behind them, so they are shown
// as "(cell)" instead of with a class and object name.
QString describe(QAccessibleInterface *object)
{
    QObject *o = object->object();
    return QStringLiteral("%1 role %2 name \"%3\"")
        .arg(o ? QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName()
               : QStringLiteral("(cell)"))
        .arg(int(object->role()), 0, 16)
        .arg(object->text(QAccessible::Name));
}

// The objects of the window's tree that say they have the focus but do not
// have the keyboard: neither `keyboard` nor, when it is the grid, its cells.
QStringList focusedElsewhere(QWidget *window, QWidget *keyboard)
{
    QStringList elsewhere;
    for (QAccessibleInterface *object : accessibleTree(QAccessible::queryAccessibleInterface(window))) {
        // A cell has no QObject of its own, so it is recognised by its parent: a focused cell of
        // the grid counts as the keyboard's place when the keyboard is on the grid.
        const bool keyboards = object->object() == keyboard
                            || (!object->object() && object->parent() && object->parent()->object() == keyboard);
        if (object->state().focused && !keyboards)
            elsewhere << describe(object);
    }
    return elsewhere;
}

// The grid's current cell as the reader counts the grid's children.
int currentCellChild(Tzebdbgrid *grid)
{
    // The titles come first among the grid's children, then the cells row by row. With three
    // columns, the cell in row 1, column 2 is child 3 + 1 * 3 + 2 = 8. The grid needs a valid
    // current index here.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    return table->indexOfChild(
        table->tableInterface()->cellAt(grid->currentIndex().row(), grid->currentIndex().column()));
}

// "Ctrl+Shift+Tab" as a keyboard sends it: Shift+Tab arrives as Backtab.
void pressKeys(const QString &keys)
{
    // Commas separate the combinations and plus signs the parts of one, so "Tab,Tab,Ctrl+Tab"
    // sends three key clicks. Neither character can itself be sent as a key.
    for (const QString &combination : keys.split(QLatin1Char(','))) {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key = Qt::Key_unknown;
        // A single character stands for its key by its upper-case code, which is how Qt numbers
        // the letter keys. A longer part that is not listed leaves the key unknown and fails the
        // check below.
        for (const QString &part : combination.split(QLatin1Char('+'))) {
            if (part == QLatin1String("Ctrl"))
                modifiers |= Qt::ControlModifier;
            else if (part == QLatin1String("Shift"))
                modifiers |= Qt::ShiftModifier;
            else if (part == QLatin1String("Tab"))
                key = Qt::Key_Tab;
            else if (part == QLatin1String("F2"))
                key = Qt::Key_F2;
            else if (part == QLatin1String("F5"))
                key = Qt::Key_F5;
            else if (part == QLatin1String("Enter"))
                key = Qt::Key_Return;
            else if (part.size() == 1)
                key = Qt::Key(part.at(0).toUpper().unicode());
        }
        // A failed check returns from this function only. The failure is recorded, but the calling
        // test goes on with its next line.
        QVERIFY2(key != Qt::Key_unknown, qPrintable(combination));
        // Shift stays among the modifiers and only the key changes, so Ctrl+Shift+Tab goes out as
        // Backtab with both Ctrl and Shift.
        if (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))
            key = Qt::Key_Backtab;
        // The receiver is looked up again for each combination, because the one before may have
        // moved the focus. In "F2,Ctrl+Tab" the second combination goes to the cell editor that F2
        // opened, not to the grid.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, qPrintable(combination));
        QTest::keyClick(focus, key, modifiers);
    }
}

// The entries of `widget`'s context menu as a reader gets them: name and key.
QStringList contextMenuReading(QWidget *widget)
{
    QStringList entries;
    withPopupMenu(
        [widget] {
            // The event is sent as the keyboard's menu key would cause it, with the widget's
            // centre as its position in both local and global coordinates.
            const QPoint pos = widget->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, widget->mapToGlobal(pos));
            QApplication::sendEvent(widget, &event);
        },
        [&](QMenu *menu) {
            // A menu without an interface leaves the list empty, so the caller's comparison fails
            // instead of a null pointer being used.
            QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; reading && i < reading->childCount(); ++i) {
                // Separators are left out. Each other entry becomes one string with a bar between
                // name and key, such as "重新查詢|F5".
                QAccessibleInterface *entry = reading->child(i);
                if (entry->role() != QAccessible::Separator)
                    entries << entry->text(QAccessible::Name) + QLatin1Char('|')
                                   + entry->text(QAccessible::Accelerator);
            }
            // The texts are already copied into `entries` by now, so nothing read from the menu is
            // needed once it closes.
            menu->close();
        });
    return entries;
}

} // namespace

// QtTest calls a test's _data function once to fill its rows, then runs the test once for each row
// with init before it and cleanup after it. The _data functions therefore run while there is no
// window and must not use m_window.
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

    void readerFocusStaysWithTheKeyboardDuringAQuery_data();
    void readerFocusStaysWithTheKeyboardDuringAQuery();
    void keyboardReachesEveryControl_data();
    void keyboardReachesEveryControl();
    void cellEditorKeepsItsEditWhenCtrlTabLeaves();
    void gridMenuLeavesTheGrid();
    void finishedQueryIsAnnouncedOnce();
    void failedQueryIsAnnouncedByItsMessageOnly();
    void everyControlHasAName();
    void gridHasNoRowNumbers();
    void chartsArePresentedAsCharts();
    void menuEntriesAreNamedWithoutTheirKeys_data();
    void menuEntriesAreNamedWithoutTheirKeys();

private:
    // The window active, the keyboard on `objectName`.
    bool focusOn(const QString &objectName);

    // Set from init to cleanup, null otherwise. Resetting it destroys the members of LedgerWindow
    // in reverse order: the form, then the data module it queries through, then the ledger.
    std::unique_ptr<LedgerWindow> m_window;
};

void TestAccessibility::init()
{
    m_window = std::make_unique<LedgerWindow>();
    // When the ledger cannot be set up, its last output becomes the failure message. A failure in
    // init keeps QtTest from running the test body.
    QVERIFY2(m_window->setUp(), qPrintable(m_window->ledger.lastOutput()));
    m_window->form->show();
    // The focus and key tests need a window that is really on the screen, so init waits for it to
    // be exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form.get()));
}

void TestAccessibility::cleanup()
{
    m_window.reset();
    // No top-level widget may outlive its test. A message box or menu left behind would otherwise
    // take the focus or the keys of the next test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

bool TestAccessibility::focusOn(const QString &objectName)
{
    TFormVelmora *form = m_window->form.get();
    form->activateWindow();
    // The application has a focus widget only in its active window, so setting the focus earlier
    // would not show in QApplication::focusWidget().
    if (!QTest::qWaitForWindowActive(form))
        return false;
    auto widget = form->findChild<QWidget *>(objectName);
    if (!widget)
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    // What the focus change has still to tell readers, it tells now.
    QCoreApplication::processEvents();
    // setFocus gives no result of its own, and Qt ignores it on a disabled widget or passes it on
    // to a focus proxy. The widget that really has the focus is therefore compared.
    return QApplication::focusWidget() == widget;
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
    // The box is asked for the objects related to it as labels. A match stays true whatever
    // relations follow it.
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
    // Rows 0 to 4 hold the classes 4 to 8, so row 3 below is class 7, which has no entry in March.
    QTest::newRow("code") << 0 << 0 << QStringLiteral("類號 4");
    QTest::newRow("name") << 3 << 1 << QStringLiteral("類別 營業外收益");
    QTest::newRow("amount") << 0 << 2 << QStringLiteral("金額 1,234,567.89");
    // Codes 5101 and 5102 both count towards class 5: -300.50 + 50 = -250.50. The row shows that
    // entries are summed and that the sign is read out.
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
    // The five class rows are there from the start, but until a Query has run the charts have no
    // points and say so.
    QCOMPARE(readerText(form->Chart1, QAccessible::Description), QStringLiteral("無資料"));
    QCOMPARE(readerText(form->Chart2, QAccessible::Description), QStringLiteral("無資料"));

    // Shares of the sum without signs: 2,001,250.50.
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    // Amounts keep their sign while shares are taken from absolute values: 1,234,567.89 of
    // 2,001,250.50 is 61.7%, and 765,432.11 is 38.2%. The 1,000.00 of class 8 is just under 0.05%
    // and so reads 0.0%.
    const QString march = QStringLiteral("4營業收入: 1,234,567.89 (61.7%)\n"
                                         "5營業成本: -250.50 (0.0%)\n"
                                         "6營業費用: 765,432.11 (38.2%)\n"
                                         "7營業外收益: 0.00 (0.0%)\n"
                                         "8營業外費用: 1,000.00 (0.0%)");
    // The charts may take their new points after the click has returned, so the comparison is
    // repeated while the event loop runs.
    QTRY_COMPARE(readerText(form->Chart1, QAccessible::Description), march);
    QTRY_COMPARE(readerText(form->Chart2, QAccessible::Description), march);

    // The next Query replaces the points, it does not add to them.
    m_window->query(QStringLiteral("2024"), QStringLiteral("04"));
    // April has the single entry of 99, so it makes up the whole sum. It is dated on the first of
    // the month and March's 1,000 on the thirty-first, so a wrong month boundary would change one
    // of the two texts.
    const QString april = QStringLiteral("4營業收入: 99.00 (100.0%)\n"
                                         "5營業成本: 0.00 (0.0%)\n"
                                         "6營業費用: 0.00 (0.0%)\n"
                                         "7營業外收益: 0.00 (0.0%)\n"
                                         "8營業外費用: 0.00 (0.0%)");
    QTRY_COMPARE(readerText(form->Chart1, QAccessible::Description), april);
    QTRY_COMPARE(readerText(form->Chart2, QAccessible::Description), april);
}

void TestAccessibility::userRowsAreDescribedAsTyped()
{
    // The charts hold labels as markup; the reader gets the text typed.
    TFormVelmora *form = m_window->form.get();
    MemoryTable *table = form->CDS_TMP;
    // Deleting row 1 moves the next row up into its place, so the same position is deleted four
    // times until only class 4 in row 0 is left.
    while (table->recordCount() > 1) {
        table->moveTo(1);
        table->deleteRecord();
    }
    // The new row is opened by append, filled field by field and stored by post. Until then the
    // values belong to a row still being edited.
    table->append();
    QVERIFY(table->setFieldValue(QStringLiteral("id"), QStringLiteral("9")));
    QVERIFY(table->setFieldValue(QStringLiteral("name"), QStringLiteral("R&D<b>")));
    table->post();

    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    // No ledger code starts with 9, so the new row sums to 0.00 and class 4 takes 100.0%. The
    // ampersand and the angle brackets have to come out as typed, neither escaped nor taken for a
    // tag.
    const QString expected = QStringLiteral("4營業收入: 1,234,567.89 (100.0%)\n9R&D<b>: 0.00 (0.0%)");
    QTRY_COMPARE(readerText(form->Chart1, QAccessible::Description), expected);
    QTRY_COMPARE(readerText(form->Chart2, QAccessible::Description), expected);
}

void TestAccessibility::readerFocusStaysWithTheKeyboardDuringAQuery_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("keys");
    // The row the cursor stands on before the Query. The rows used are 0, 1, 3 and 4, so a cursor
    // left on the first or on the last row after the Query would fail some of them.
    QTest::addColumn<int>("row");
    QTest::newRow("Enter in the month box") << QStringLiteral("bsSkinEdit2") << QStringLiteral("Enter") << 0;
    QTest::newRow("F5 on the bar chart") << QStringLiteral("Chart1") << QStringLiteral("F5") << 3;
    QTest::newRow("F5 on the pie chart") << QStringLiteral("Chart2") << QStringLiteral("F5") << 4;
    // The Query walks the rows under the keyboard and puts the cursor back
    // on the row the user is on: the reader hears no move at all.
    QTest::newRow("F5 in the grid, first row") << QStringLiteral("zebdbgrid1") << QStringLiteral("F5") << 0;
    QTest::newRow("F5 in the grid, second row") << QStringLiteral("zebdbgrid1") << QStringLiteral("F5") << 1;
    QTest::newRow("F5 in the grid, last row") << QStringLiteral("zebdbgrid1") << QStringLiteral("F5") << 4;
}

void TestAccessibility::readerFocusStaysWithTheKeyboardDuringAQuery()
{
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(int, row);
    TFormVelmora *form = m_window->form.get();
    // The boxes are filled directly instead of through LedgerWindow::query, because here the keys
    // under test must start the Query.
    form->bsSkinEdit1->setText(QStringLiteral("2024"));
    form->bsSkinEdit2->setText(QStringLiteral("03"));
    // The cursor is moved before the focus is set and before the recorder exists, so this move is
    // not counted among the reader's moves.
    QVERIFY(form->CDS_TMP->moveTo(row));
    QVERIFY(focusOn(focus));
    const QModelIndex userCell = form->zebdbgrid1->currentIndex();
    QCOMPARE(userCell.row(), row);
    AccessibilityRecorder recorder;
    QVERIFY(recorder.isActive());

    // The Query fills the rows one by one, and the grid's cursor follows.
    pressKeys(keys);
    // Only the first line of the description is compared. It reaches this text once the Query has
    // filled the charts, which makes it the sign that the Query is done.
    QTRY_COMPARE(readerText(form->Chart1, QAccessible::Description).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("4營業收入: 1,234,567.89 (61.7%)"));
    // The table's record and the grid's current cell are checked separately, since the grid could
    // be right in its row and still have changed its column.
    QCOMPARE(form->CDS_TMP->recNo(), row);
    QCOMPARE(form->zebdbgrid1->currentIndex(), userCell);

    QWidget *keyboard = QApplication::focusWidget();
    QVERIFY(keyboard);
    QCOMPARE(keyboard->objectName(), focus);
    // Events still on their way come out first.
    QTest::qWait(50);
    // The moves are collected as texts, so a failure prints which object and which child took the
    // reader's focus instead of just a count.
    QStringList moves;
    for (const AccessibilityRecorder::Event &event : recorder.events(QAccessible::Focus))
        moves << QStringLiteral("%1 child %2")
                     .arg(event.object ? event.object->objectName() : QString())
                     .arg(event.child);
    QCOMPARE(moves, QStringList());
    QVERIFY(QAccessible::queryAccessibleInterface(keyboard)->state().focused);
    QCOMPARE(focusedElsewhere(form, keyboard), QStringList());
}

void TestAccessibility::keyboardReachesEveryControl_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");
    // The ring runs from year box to month box, button, grid, pie chart, bar chart and back to the
    // year box. Within the grid a plain Tab walks the cells, so Ctrl is needed to go on.
    QTest::newRow("year box, Tab") << QStringLiteral("bsSkinEdit1") << QStringLiteral("Tab")
                                   << QStringLiteral("bsSkinEdit2");
    QTest::newRow("month box, Tab") << QStringLiteral("bsSkinEdit2") << QStringLiteral("Tab")
                                    << QStringLiteral("bsSkinButton1");
    QTest::newRow("button, Tab") << QStringLiteral("bsSkinButton1") << QStringLiteral("Tab")
                                 << QStringLiteral("zebdbgrid1");
    // Four Tabs are more than the three columns, so the row's end is reached whichever cell they
    // start from, and the focus still has to stay in the grid.
    QTest::newRow("grid, Tab stays in it")
        << QStringLiteral("zebdbgrid1") << QStringLiteral("Tab,Tab,Tab,Tab") << QStringLiteral("zebdbgrid1");
    QTest::newRow("grid, Shift+Tab stays in it")
        << QStringLiteral("zebdbgrid1") << QStringLiteral("Shift+Tab") << QStringLiteral("zebdbgrid1");
    QTest::newRow("grid, Ctrl+Tab") << QStringLiteral("zebdbgrid1") << QStringLiteral("Ctrl+Tab")
                                    << QStringLiteral("Chart2");
    QTest::newRow("grid, Ctrl+Shift+Tab")
        << QStringLiteral("zebdbgrid1") << QStringLiteral("Ctrl+Shift+Tab") << QStringLiteral("bsSkinButton1");
    QTest::newRow("cells, then Ctrl+Tab")
        << QStringLiteral("zebdbgrid1") << QStringLiteral("Tab,Tab,Ctrl+Tab") << QStringLiteral("Chart2");
    // After F2 the keys go to the editor inside the grid, so Ctrl+Tab has to leave both the editor
    // and the grid in one step.
    QTest::newRow("cell editor, Ctrl+Tab")
        << QStringLiteral("zebdbgrid1") << QStringLiteral("F2,Ctrl+Tab") << QStringLiteral("Chart2");
    QTest::newRow("cell editor, Ctrl+Shift+Tab")
        << QStringLiteral("zebdbgrid1") << QStringLiteral("F2,Ctrl+Shift+Tab") << QStringLiteral("bsSkinButton1");
    QTest::newRow("pie chart, Tab") << QStringLiteral("Chart2") << QStringLiteral("Tab") << QStringLiteral("Chart1");
    QTest::newRow("bar chart, Tab") << QStringLiteral("Chart1") << QStringLiteral("Tab")
                                    << QStringLiteral("bsSkinEdit1");
    QTest::newRow("year box, Shift+Tab") << QStringLiteral("bsSkinEdit1") << QStringLiteral("Shift+Tab")
                                         << QStringLiteral("Chart1");
    QTest::newRow("bar chart, Shift+Tab")
        << QStringLiteral("Chart1") << QStringLiteral("Shift+Tab") << QStringLiteral("Chart2");
    QTest::newRow("pie chart, Shift+Tab")
        << QStringLiteral("Chart2") << QStringLiteral("Shift+Tab") << QStringLiteral("zebdbgrid1");
    QTest::newRow("button, Shift+Tab") << QStringLiteral("bsSkinButton1") << QStringLiteral("Shift+Tab")
                                       << QStringLiteral("bsSkinEdit2");
    QTest::newRow("month box, Shift+Tab")
        << QStringLiteral("bsSkinEdit2") << QStringLiteral("Shift+Tab") << QStringLiteral("bsSkinEdit1");
    // Three Tabs reach the month box, the button and the grid. Ctrl+Tab goes on to the pie chart,
    // and two more Tabs pass the bar chart and return to the year box.
    QTest::newRow("all the way round") << QStringLiteral("bsSkinEdit1")
                                       << QStringLiteral("Tab,Tab,Tab,Ctrl+Tab,Tab,Tab")
                                       << QStringLiteral("bsSkinEdit1");
}

void TestAccessibility::keyboardReachesEveryControl()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    TFormVelmora *form = m_window->form.get();
    // The Query runs before the focus is set and the recorder is created, so its own events do not
    // mix with those of the keys.
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QVERIFY(focusOn(start));
    AccessibilityRecorder recorder;
    QVERIFY(recorder.isActive());

    pressKeys(keys);
    QWidget *keyboard = QApplication::focusWidget();
    QVERIFY(keyboard);
    QCOMPARE(keyboard->objectName(), focus);

    // The reader was told where the keyboard went: to the grid's current
    // cell when it is the grid.
    Tzebdbgrid *grid = form->zebdbgrid1;
    // An event about the widget itself carries child -1. For the grid the event is about a cell,
    // so the cell's child number is expected, such as 3 for row 0, column 0.
    const int child = keyboard == grid ? currentCellChild(grid) : -1;
    // Several moves may be recorded on the way, as when an editor opens and closes, and the last
    // one counts. With none recorded, the default event has child -2, which matches neither a
    // widget nor a cell.
    auto lastMove = [&recorder] {
        const QList<AccessibilityRecorder::Event> moves = recorder.events(QAccessible::Focus);
        return moves.isEmpty() ? AccessibilityRecorder::Event{} : moves.last();
    };
    QTRY_COMPARE(lastMove().child, child);
    QCOMPARE(lastMove().object.data(), keyboard);
    QCOMPARE(lastMove().role,
             keyboard == grid ? QAccessible::Cell : QAccessible::queryAccessibleInterface(keyboard)->role());
    // Nothing else says it has the focus.
    QCOMPARE(focusedElsewhere(form, keyboard), QStringList());
}

void TestAccessibility::cellEditorKeepsItsEditWhenCtrlTabLeaves()
{
    TFormVelmora *form = m_window->form.get();
    Tzebdbgrid *grid = form->zebdbgrid1;
    QVERIFY(focusOn(QStringLiteral("zebdbgrid1")));
    // Row 1, column 2 is the amount of class 5.
    grid->setCurrentIndex(grid->model()->index(1, 2));

    QTest::keyClick(grid, Qt::Key_F2);
    // A QPointer, because the editor may be destroyed when the focus leaves it, and it is looked
    // at again afterwards.
    QPointer<QWidget> editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
    // Named after its column, as the cell is read.
    QCOMPARE(readerText(editor, QAccessible::Name), QStringLiteral("金額"));
    // Ctrl+A selects the old text, so the typed 42 replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);

    QCOMPARE(QApplication::focusWidget(), form->Chart2);
    // The editor may be gone already or only hidden and waiting to be deleted. Both count as
    // closed.
    QVERIFY(!editor || !editor->isVisible());
    // The edit is committed on leaving, not dropped, and the model shows it with two decimals.
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("42.00"));
}

void TestAccessibility::gridMenuLeavesTheGrid()
{
    TFormVelmora *form = m_window->form.get();
    Tzebdbgrid *grid = form->zebdbgrid1;
    QVERIFY(focusOn(QStringLiteral("zebdbgrid1")));
    // The grid's two actions must leave it just as Ctrl+Tab and Ctrl+Shift+Tab do. The first one
    // moves the focus to the pie chart, so the focus is put back on the grid before the second.
    grid->nextControlAction()->trigger();
    QCOMPARE(QApplication::focusWidget(), form->Chart2);

    QVERIFY(focusOn(QStringLiteral("zebdbgrid1")));
    grid->previousControlAction()->trigger();
    QCOMPARE(QApplication::focusWidget(), form->bsSkinButton1);
}

void TestAccessibility::finishedQueryIsAnnouncedOnce()
{
    TFormVelmora *form = m_window->form.get();
    QVERIFY(focusOn(QStringLiteral("bsSkinEdit2")));
    QCOMPARE(QAccessible::queryAccessibleInterface(form->bsSkinPanel3)->role(), QAccessible::StatusBar);
    QueryStatus *status = Accessibility::queryStatus(form);
    QVERIFY(status);
    QCOMPARE(status->line()->parentWidget(), form->bsSkinPanel3);
    QCOMPARE(QAccessible::queryAccessibleInterface(status->line())->role(), QAccessible::Notification);
    QCOMPARE(status->text(), QStringLiteral("尚未查詢"));
    AccessibilityRecorder recorder;
    QVERIFY(recorder.isActive());

    const struct
    {
        const char *month;
        // What a reader is told when the Query is done: the period and each class with its total,
        // or that the month has no entries.
        QString summary;
        // A pattern for the text on the screen, because the time of reading differs from run to
        // run. It is anchored at both ends, so nothing more may stand in the line.
        QString shown;
    } queries[] = {
        {"03",
         QStringLiteral("2024/03 查詢完成：4營業收入 1,234,567.89；5營業成本 -250.50；6營業費用 765,432.11；"
                        "7營業外收益 0.00；8營業外費用 1,000.00"),
         QStringLiteral("^查詢期間 2024/03　\\d\\d:\\d\\d:\\d\\d 讀取$")},
        {"04",
         QStringLiteral("2024/04 查詢完成：4營業收入 99.00；5營業成本 0.00；6營業費用 0.00；"
                        "7營業外收益 0.00；8營業外費用 0.00"),
         QStringLiteral("^查詢期間 2024/04　\\d\\d:\\d\\d:\\d\\d 讀取$")},
        // A month without entries says so, also where it is seen.
        {"05", QStringLiteral("2024/05 查詢完成：本月沒有分錄"),
         QStringLiteral("^查詢期間 2024/05　\\d\\d:\\d\\d:\\d\\d 讀取　本月沒有分錄$")},
    };
    for (const auto &query : queries) {
        // All three Queries share one recorder, so the earlier events have to go before each Query
        // for the counts of one and two to hold.
        recorder.clear();
        m_window->query(QStringLiteral("2024"), QLatin1String(query.month));
        // Each chart's description changes once, when the Query is done.
        QTRY_COMPARE(recorder.events(QAccessible::DescriptionChanged, form->Chart1).size(), 1);
        QTRY_COMPARE(recorder.events(QAccessible::DescriptionChanged, form->Chart2).size(), 1);
        QCoreApplication::processEvents();
        // Two in all means that the two charts are the only objects whose description changed.
        // Waiting events are delivered first, so a late third one would be counted.
        QCOMPARE(recorder.events(QAccessible::DescriptionChanged).size(), 2);

        // The status line shows the period and the time it was read; it is
        // shown again for readers once, with the totals, and sends one
        // alert, while the keyboard stays in the month box.
        QVERIFY2(QRegularExpression(query.shown).match(status->text()).hasMatch(), qPrintable(status->text()));
        QVERIFY(status->line()->isVisible());
        const QList<AccessibilityRecorder::Event> shown = recorder.events(QAccessible::ObjectShow, status->line());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().role, QAccessible::Notification);
        // The recorded name is the one the line had when the event was sent. It holds the totals,
        // while the text checked above holds the period and the time.
        QCOMPARE(shown.first().name, query.summary);
        const QList<AccessibilityRecorder::Event> alerts = recorder.events(QAccessible::Alert);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().object.data(), status->line());
        QCOMPARE(alerts.first().name, query.summary);
        QCOMPARE(QApplication::focusWidget(), form->bsSkinEdit2);
    }
}

void TestAccessibility::failedQueryIsAnnouncedByItsMessageOnly()
{
    TFormVelmora *form = m_window->form.get();
    // The window is already built, and only the configuration now names a database file that is
    // not there, so the next Query fails.
    m_window->ledger.writeConfig(m_window->ledger.folder() + QStringLiteral("/missing.fdb"));
    QVERIFY(focusOn(QStringLiteral("bsSkinEdit2")));
    QueryStatus *status = Accessibility::queryStatus(form);
    QVERIFY(status);
    AccessibilityRecorder recorder;
    QVERIFY(recorder.isActive());
    {
        // Has to be in place before the Query, since it collects the text of the box raised while
        // the Query runs.
        MessageBoxCatcher boxes;
        m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
        QCOMPARE(boxes.texts().size(), 1);
        // The status line keeps the message for when the box is gone.
        QCOMPARE(status->text(), QStringLiteral("查詢失敗：") + boxes.texts().first());
        // After a failure the seen and the spoken text are the same, unlike after a finished
        // Query, where readers get the totals instead.
        QCOMPARE(status->spokenText(), status->text());
    }
    QStringList alerting;
    // The class name was copied into the record when the alert was sent, so it can be compared
    // even though the box itself may be gone.
    for (const AccessibilityRecorder::Event &alert : recorder.events(QAccessible::Alert))
        alerting << alert.className;
    QCOMPARE(alerting, QStringList{QStringLiteral("QMessageBox")});
    // The box has already told the reader about the failure. Showing the line again for readers
    // would announce it a second time.
    QCOMPARE(recorder.events(QAccessible::ObjectShow, status->line()).size(), 0);
}

void TestAccessibility::everyControlHasAName()
{
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    // Faults are gathered over the whole tree, so one run names all of them instead of stopping at
    // the first.
    QStringList faults;
    for (QAccessibleInterface *object : accessibleTree(QAccessible::queryAccessibleInterface(form))) {
        const QString name = object->text(QAccessible::Name);
        // Unnamed containers (fillers) are passed over by readers; a frame
        // would be taken for a window.
        const bool container = object->role() == QAccessible::Client && !object->state().focusable;
        // Three things count as faults: the role of a border, an empty name on anything but an
        // unfocusable Client, and a tab in a name, which in Qt's menu texts separates the entry
        // from its key.
        if (object->role() == QAccessible::Border || (name.isEmpty() && !container) || name.contains(QLatin1Char('\t')))
            faults << describe(object);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));

    // The caption buttons say what they do, also once it changes.
    auto caption = form->findChild<SkinCaptionBar *>();
    QVERIFY(caption);
    QCOMPARE(readerText(caption->systemMenuButton(), QAccessible::Name), QStringLiteral("系統功能表"));
    QCOMPARE(readerText(caption->rollUpButton(), QAccessible::Name), QStringLiteral("捲起"));
    QCOMPARE(readerText(caption->minimizeButton(), QAccessible::Name), QStringLiteral("最小化"));
    QCOMPARE(readerText(caption->maximizeButton(), QAccessible::Name), QStringLiteral("最大化"));
    QCOMPARE(readerText(caption->closeButton(), QAccessible::Name), QStringLiteral("關閉"));
    // The button's name follows the window's state, which may change some time after the click, so
    // the new name is awaited.
    caption->maximizeButton()->click();
    QTRY_COMPARE(readerText(caption->maximizeButton(), QAccessible::Name), QStringLiteral("還原"));
    caption->rollUpButton()->click();
    QTRY_COMPARE(readerText(caption->rollUpButton(), QAccessible::Name), QStringLiteral("展開"));
}

void TestAccessibility::gridHasNoRowNumbers()
{
    Tzebdbgrid *grid = m_window->form->zebdbgrid1;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table && table->tableInterface());
    // The titles, then the cells; the indicator column is not there.
    QCOMPARE(table->childCount(), 3 + 5 * 3);
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(table->child(i)->role(), QAccessible::ColumnHeader);
        titles << table->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("類號"), QStringLiteral("類別"), QStringLiteral("金額")}));
    for (int i = 3; i < table->childCount(); ++i) {
        QAccessibleInterface *cell = table->child(i);
        QCOMPARE(cell->role(), QAccessible::Cell);
        // child and indexOfChild have to be inverses of each other, since currentCellChild relies
        // on these numbers to check the focus events.
        QCOMPARE(table->indexOfChild(cell), i);
        QVERIFY(cell->tableCellInterface()->rowHeaderCells().isEmpty());
    }
    QCOMPARE(table->child(3)->text(QAccessible::Name), QStringLiteral("4"));
    // Child 3 + 4 * 3 + 1 = 16 is row 4, column 1: the name of class 8. Reaching it by row and
    // column has to give the very same interface.
    QCOMPARE(table->child(3 + 4 * 3 + 1)->text(QAccessible::Name), QStringLiteral("營業外費用"));
    QCOMPARE(table->tableInterface()->cellAt(4, 1), table->child(3 + 4 * 3 + 1));
}

void TestAccessibility::chartsArePresentedAsCharts()
{
    TFormVelmora *form = m_window->form.get();
    // No Query has run on this window, so both charts still describe themselves as being without
    // data.
    for (QChartView *view : {form->Chart1, form->Chart2}) {
        QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(view);
        QVERIFY(chart);
        QCOMPARE(chart->role(), QAccessible::Chart);
        // The scroll area's viewport is no part of what a reader meets.
        QCOMPARE(chart->childCount(), 0);
        QVERIFY(chart->state().focusable);
        QVERIFY(!chart->text(QAccessible::Name).isEmpty());
        QCOMPARE(chart->text(QAccessible::Description), QStringLiteral("無資料"));
    }
}

void TestAccessibility::menuEntriesAreNamedWithoutTheirKeys_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("entries");
    // Copy and Print have different keys on different platforms, so the expected texts are taken
    // from Qt's standard sequences instead of being written out.
    const QString copy = QKeySequence(QKeySequence::Copy).toString();
    const QString print = QKeySequence(QKeySequence::Print).toString();
    // The entries that both menus share. They follow the widget's own entries, and the grid has
    // one more after them; the order is compared too.
    const QStringList others{QStringLiteral("列印...|") + print, QStringLiteral("重新查詢|F5")};
    QTest::newRow("grid") << QStringLiteral("zebdbgrid1")
                          << QStringList{QStringLiteral("新增一列|Down"),
                                         QStringLiteral("插入一列|Ins"),
                                         QStringLiteral("刪除此列|Ctrl+Del"),
                                         QStringLiteral("取消修改|Esc"),
                                         QStringLiteral("移到下一個控制項|Ctrl+Tab"),
                                         QStringLiteral("移到上一個控制項|Ctrl+Shift+Tab"),
                                         QStringLiteral("複製|") + copy}
                                 + others
                                 + QStringList{QStringLiteral("科目明細與近十二個月...|")
                                               + QKeySequence(Qt::CTRL | Qt::Key_Return).toString()};
    QTest::newRow("bar chart") << QStringLiteral("Chart1")
                               << QStringList{QStringLiteral("複製圖表為圖片|") + copy} + others;
}

void TestAccessibility::menuEntriesAreNamedWithoutTheirKeys()
{
    QFETCH(QString, widget);
    QFETCH(QStringList, entries);
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QVERIFY(focusOn(widget));
    // The menu is asked of the widget that has the focus, as the keyboard's menu key would do,
    // after focusOn has made sure that it is the named one.
    QCOMPARE(contextMenuReading(QApplication::focusWidget()), entries);
}

// Supplies main with the application object the widgets need and runs the class's private slots.
// The moc output is included below because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
