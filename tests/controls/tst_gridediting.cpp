/*
 * Drives the grid with keys, clicks and its context menu, and checks that the grid and its table
 * agree on the rows, the current row and the insert state. init() builds a new window over the
 * rows A, B and C before each test, and cleanup() destroys it. The tests on that table call
 * showWindow() first, because focus and cell editors need an active window. The last test leaves
 * the table alone and runs the real form against a Firebird ledger.
 */
#include "chartpointsmodel.h"
#include "frmvelmora.h"
#include "frndatamod.h"
#include "gridwindow.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "popupmenu.h"
#include "testledger.h"
#include "zebdbgrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QPieSeries>
#include <QtTest>

#include <memory>

namespace {

// Opens the grid's context menu and clicks `action` in it, the way a user
// would; returns whether the menu offered it, enabled.
bool chooseFromMenu(Tzebdbgrid *grid, QAction *action)
{
    // The first function opens the menu, the second acts on it and sets `offered`. The event is
    // aimed at the middle of the current cell, so a test picks the row with setCurrentIndex()
    // beforehand.
    bool offered = false;
    withPopupMenu(
        [grid] {
            const QPoint at = grid->visualRect(grid->currentIndex()).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &event);
        },
        [&](QMenu *menu) {
            offered = menu->actions().contains(action) && action->isEnabled();
            if (offered)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            else
                menu->close();
        });
    // The offscreen platform does not always hand activation back to the
    // window when a popup closes, as a desktop does.
    grid->window()->activateWindow();
    // A later focus check fails if that does not happen either.
    static_cast<void>(QTest::qWaitForWindowActive(grid->window()));
    return offered;
}

bool cellEditorOpen(Tzebdbgrid *grid)
{
    // An editor is a child widget of the grid, so focus on a descendant, not on the grid itself,
    // means that a cell is being edited. An editor without the focus does not count.
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != grid && grid->isAncestorOf(focus);
}

} // namespace

class TestGridEditing : public QObject, private GridWindow
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void downOnLastRowAppends();
    void untouchedNewRowDropped_data();
    void untouchedNewRowDropped();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteEveryRow();
    void cursorStillWhileRowsChange();
    void editorKeepsItsRow();
    void appendedRowTakesPartInQuery();

private:
    QStringList ids() const;
    void showWindow();
};

void TestGridEditing::init()
{
    createGridWindow();
    // Only ID is filled in, so a NAME that is not empty later in a test was written by that test.
    for (const char *id : {"A", "B", "C"}) {
        m_table->append();
        m_table->setFieldValue(0, QString::fromLatin1(id));
        m_table->post();
    }
    // Posting leaves the cursor on the row added last. Going back to the first one before the grid
    // gets the model makes the tests start at row 0.
    m_table->first();
    m_grid->setModel(m_table);
}

void TestGridEditing::cleanup()
{
    // The grid, the line edit and the table are children of the window and go with it; their
    // pointers mean nothing until the next init(). The check after it catches a menu, message box
    // or form that a test left behind.
    m_window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestGridEditing::showWindow()
{
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_grid->setFocus();
    QVERIFY(m_grid->hasFocus());
}

QStringList TestGridEditing::ids() const
{
    // A new row nobody typed into shows up here as an empty string, which is how the tests see
    // where it is.
    QStringList all;
    for (int row = 0; row < m_table->rowCount(); ++row)
        all << m_table->data(m_table->index(row, 0)).toString();
    return all;
}

void TestGridEditing::downOnLastRowAppends()
{
    showWindow();
    // From row 0 two presses only reach the last row, row 2, and the count stays at 3; the third
    // press appends.
    QCOMPARE(m_grid->currentIndex(), m_table->index(0, 0));
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_table->rowCount(), 3);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(ids(), QStringList({"A", "B", "C", ""}));
    QCOMPARE(m_table->state(), MemoryTable::State::Insert);
    QCOMPARE(m_grid->currentIndex(), m_table->index(3, 0));
    // Once more on the untouched new row adds nothing.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_table->rowCount(), 4);

    // Typing edits the cell in place; Tab moves on to the next cell.
    QTest::keyClicks(m_grid, QStringLiteral("D"));
    QVERIFY(cellEditorOpen(m_grid));
    // Keys go to the focus widget from here on, because the editor and not the grid has the focus
    // while a cell is edited.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(m_grid->currentIndex(), m_table->index(3, 1));
    // Escape closes only the editor of the second cell. The "D" already committed to the first one
    // stays, so the row still counts as modified.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!cellEditorOpen(m_grid));
    QVERIFY(m_table->isModified());

    // The typed row is posted and another one appended; leaving that one
    // drops it, the typed one stays.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(ids(), QStringList({"A", "B", "C", "D", ""}));
    QTest::keyClick(m_grid, Qt::Key_Up);
    QCOMPARE(ids(), QStringList({"A", "B", "C", "D"}));
    QCOMPARE(m_table->fieldText(0), QStringLiteral("D"));
    QCOMPARE(m_table->state(), MemoryTable::State::Browse);

    // An empty table gets its first row the same way.
    m_table->emptyDataSet();
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_table->rowCount(), 1);
    QCOMPARE(m_grid->currentIndex().row(), 0);
}

// Declared outside the class and ahead of the data function: Q_DECLARE_METATYPE has to stand at
// namespace scope, and addColumn() needs the types registered.
enum class Create { DownOnLast, InsertKey, MenuAppend, MenuInsert };
enum class Leave { UpKey, ClickRow, FocusAway, Escape };
Q_DECLARE_METATYPE(Create)
Q_DECLARE_METATYPE(Leave)

void TestGridEditing::untouchedNewRowDropped_data()
{
    QTest::addColumn<Create>("create");
    QTest::addColumn<Leave>("leave");
    // The IDs expected while the new row exists. An append puts the empty one last, an insert puts
    // it before B, which the test makes current first.
    QTest::addColumn<QStringList>("whileNew");
    const QStringList appended{"A", "B", "C", ""};
    const QStringList inserted{"A", "", "B", "C"};
    QTest::newRow("Down on the last row, then Up") << Create::DownOnLast << Leave::UpKey << appended;
    QTest::newRow("Down on the last row, then focus leaves the grid")
        << Create::DownOnLast << Leave::FocusAway << appended;
    QTest::newRow("Insert key, then a click on another row") << Create::InsertKey << Leave::ClickRow << inserted;
    QTest::newRow("Insert key, then Esc") << Create::InsertKey << Leave::Escape << inserted;
    QTest::newRow("append from the menu, then Up") << Create::MenuAppend << Leave::UpKey << appended;
    QTest::newRow("insert from the menu, then focus leaves the grid")
        << Create::MenuInsert << Leave::FocusAway << inserted;
}

void TestGridEditing::untouchedNewRowDropped()
{
    QFETCH(Create, create);
    QFETCH(Leave, leave);
    QFETCH(QStringList, whileNew);
    showWindow();
    switch (create) {
    case Create::DownOnLast:
        m_grid->setCurrentIndex(m_table->index(2, 0));
        QTest::keyClick(m_grid, Qt::Key_Down);
        break;
    case Create::InsertKey:
        m_grid->setCurrentIndex(m_table->index(1, 0));
        QTest::keyClick(m_grid, Qt::Key_Insert);
        break;
    // No row is chosen here: the current one is still the first, and the new row must come at the
    // end all the same.
    case Create::MenuAppend:
        QVERIFY(chooseFromMenu(m_grid, m_grid->appendAction()));
        break;
    case Create::MenuInsert:
        m_grid->setCurrentIndex(m_table->index(1, 0));
        QVERIFY(chooseFromMenu(m_grid, m_grid->insertAction()));
        break;
    }
    QCOMPARE(ids(), whileNew);
    // The new row is the only one with an empty ID, so its place in the list is the row expected
    // to be current: 3 after an append, 1 after an insert.
    QCOMPARE(m_grid->currentIndex().row(), int(whileNew.indexOf(QString())));
    QCOMPARE(m_table->state(), MemoryTable::State::Insert);
    // After a menu, the focus comes back once the popup's window is gone.
    QTRY_VERIFY(m_grid->hasFocus());

    switch (leave) {
    case Leave::UpKey:
        QTest::keyClick(m_grid, Qt::Key_Up);
        break;
    case Leave::ClickRow:
        // Row 0 lies above the new row in the insert case, so its position is the same before and
        // after the drop.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, m_grid->visualRect(m_table->index(0, 1)).center());
        break;
    case Leave::FocusAway:
        m_other->setFocus(Qt::TabFocusReason);
        break;
    case Leave::Escape:
        QTest::keyClick(m_grid, Qt::Key_Escape);
        break;
    }
    // However the row was made and left, the table must be back to its three rows with nothing
    // pending.
    QCOMPARE(ids(), QStringList({"A", "B", "C"}));
    QCOMPARE(m_table->state(), MemoryTable::State::Browse);
    QCOMPARE(m_grid->currentIndex().row(), m_table->recNo());
}

void TestGridEditing::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("current");
    // B, the middle row, is the one deleted. Once it is gone the cursor stands on the row that
    // took its place, C; after a refusal it stays on B.
    QTest::newRow("Ctrl+Delete, agreed") << false << int(QMessageBox::Ok) << QStringList{"A", "C"} << "C";
    QTest::newRow("Ctrl+Delete, refused") << false << int(QMessageBox::Cancel) << QStringList{"A", "B", "C"} << "B";
    QTest::newRow("menu, agreed") << true << int(QMessageBox::Ok) << QStringList{"A", "C"} << "C";
    QTest::newRow("menu, refused") << true << int(QMessageBox::Cancel) << QStringList{"A", "B", "C"} << "B";
}

void TestGridEditing::deleteAsksFirst()
{
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    QFETCH(QStringList, remaining);
    QFETCH(QString, current);
    showWindow();
    m_grid->setCurrentIndex(m_table->index(1, 1));
    // Has to exist before the key or the menu click, since the message box opens and is answered
    // inside that call.
    MessageBoxCatcher answerer{QMessageBox::StandardButton(answer)};
    if (fromMenu)
        QVERIFY(chooseFromMenu(m_grid, m_grid->deleteAction()));
    else
        QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    // One question whether the answer is yes or no; a second box would show up in this count.
    QCOMPARE(answerer.texts().size(), 1);
    QCOMPARE(ids(), remaining);
    QCOMPARE(m_table->fieldText(0), current);
    QCOMPARE(m_grid->currentIndex().row(), m_table->recNo());
}

void TestGridEditing::deleteEveryRow()
{
    showWindow();
    MessageBoxCatcher answerer;
    // Starts on row 0, and each deletion leaves the cursor on a remaining row, so three presses
    // empty the table without moving in between.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answerer.texts().size(), 3);
    QCOMPARE(m_table->rowCount(), 0);
    // With no rows the cursor is at -1, and first() has nowhere to go, so eof() holds straight
    // after it.
    QCOMPARE(m_table->recNo(), -1);
    m_table->first();
    QVERIFY(m_table->eof());

    // Nothing left to ask about (a question would be answered before
    // keyClick returns: the box runs its own loop).
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answerer.texts().size(), 3);
    // With no row to delete the menu must not offer the action enabled; chooseFromMenu() then
    // closes the menu without a click.
    QVERIFY(!chooseFromMenu(m_grid, m_grid->deleteAction()));
    QCOMPARE(answerer.texts().size(), 3);
}

void TestGridEditing::cursorStillWhileRowsChange()
{
    // The view moves its current cell while rows come and go; the table's
    // cursor must not move with it in the middle of the change.
    showWindow();
    // Rows reported during a change are collected and compared at the end, so a failure shows
    // which rows the cursor went to.
    QStringList movedMidChange;
    connect(m_table, &MemoryTable::cursorMoved, m_grid, [&](int row) {
        if (m_table->isChangingRows())
            movedMidChange << QString::number(row);
    });
    MessageBoxCatcher answerer;
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Down); // a new row at the end
    QTest::keyClick(m_grid, Qt::Key_Up);   // dropped again
    // Up has returned to C, so the insert goes in front of it. Escape drops that row again and C
    // is current once more, which is why the deletion leaves A and B.
    QTest::keyClick(m_grid, Qt::Key_Insert);
    QTest::keyClick(m_grid, Qt::Key_Escape);
    QTest::keyClick(m_grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answerer.texts().size(), 1);
    QCOMPARE(ids(), QStringList({"A", "B"}));
    QCOMPARE(m_grid->currentIndex().row(), m_table->recNo());
    QCOMPARE(movedMidChange, QStringList());
}

void TestGridEditing::editorKeepsItsRow()
{
    // An editor open on a new row nobody typed into yet: a write to another
    // row must not move the cursor, which would drop the row under it.
    showWindow();
    m_grid->setCurrentIndex(m_table->index(2, 1));
    QTest::keyClick(m_grid, Qt::Key_Down);
    QCOMPARE(m_table->state(), MemoryTable::State::Insert);
    m_grid->edit(m_grid->currentIndex());
    QVERIFY(cellEditorOpen(m_grid));
    // The result is kept and checked last, after the row, the cursor and the editor, so a failure
    // first shows what the write disturbed.
    const bool written = m_table->setData(m_table->index(0, 1), QStringLiteral("X"));
    QCOMPARE(ids(), QStringList({"A", "B", "C", ""}));
    QCOMPARE(m_table->recNo(), 3);
    QVERIFY(cellEditorOpen(m_grid));
    QVERIFY(!written);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("new"));
    // Qt's editors commit Return a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!cellEditorOpen(m_grid));
    QCOMPARE(m_table->data(m_table->index(3, 1)).toString(), QStringLiteral("new"));
    QCOMPARE(m_table->data(m_table->index(0, 1)).toString(), QString());

    // An editor opened on another row takes the cursor there first; the
    // new row it leaves, untouched, is dropped.
    QTest::keyClick(m_grid, Qt::Key_Down);
    // Two empty IDs now: row 3 has the name "new" but no ID, and row 4 is the untouched one. Only
    // row 4 may go when the cursor leaves.
    QCOMPARE(ids(), QStringList({"A", "B", "C", "", ""}));
    m_grid->edit(m_table->index(1, 1));
    QVERIFY(cellEditorOpen(m_grid));
    QCOMPARE(ids(), QStringList({"A", "B", "C", ""}));
    QCOMPARE(m_table->recNo(), 1);
    QCOMPARE(m_grid->currentIndex(), m_table->index(1, 1));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("second"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!cellEditorOpen(m_grid));
    QCOMPARE(m_table->data(m_table->index(1, 1)).toString(), QStringLiteral("second"));
    QCOMPARE(m_table->data(m_table->index(3, 1)).toString(), QStringLiteral("new"));
}

void TestGridEditing::appendedRowTakesPartInQuery()
{
#ifdef Q_OS_WIN
    QSKIP("needs Firebird, for which the Windows build has no client");
#endif
    TestLedger ledger;
    QVERIFY2(ledger.create(), qPrintable(ledger.lastOutput()));
    // Class 9 should total 260.5 for March: 250.5 from 9101 plus 10 from 9102. The 999 is dated
    // April and must stay out. The 100 under 4101 is what the first row is to show.
    QVERIFY2(ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (1, '2024/03/02', '4101', 100);"
                                       "INSERT INTO ACC_MAST VALUES (2, '2024/03/15', '9101', 250.5);"
                                       "INSERT INTO ACC_MAST VALUES (3, '2024/03/20', '9102', 10);"
                                       "INSERT INTO ACC_MAST VALUES (4, '2024/04/01', '9101', 999);")),
             qPrintable(ledger.lastOutput()));
    ledger.writeConfig();
    MessageBoxCatcher errors;

    auto form = std::make_unique<TFormVelmora>();
    auto module = std::make_unique<TDataModPub>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->bsSkinEdit1->setText(QStringLiteral("2024"));
    form->bsSkinEdit2->setText(QStringLiteral("03"));
    Tzebdbgrid *grid = form->zebdbgrid1;
    grid->setFocus();

    // Down past the five classes, then type a code and a name.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    // Four presses reach the fifth class and the fifth press appends the sixth row.
    QCOMPARE(form->CDS_TMP->rowCount(), 6);
    QTest::keyClicks(grid, QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto nameEditor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(nameEditor);
    nameEditor->setText(QStringLiteral("其他"));
    QTest::keyClick(nameEditor, Qt::Key_Tab);
    // Back to the grid itself, so that the click on Query leaves the grid
    // with the typed row still being inserted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(grid->hasFocus());
    // The typed row has not been posted yet, so this click tests that Query takes in a row that is
    // still being inserted.
    QCOMPARE(form->CDS_TMP->state(), MemoryTable::State::Insert);
    QTest::mouseClick(form->bsSkinButton1, Qt::LeftButton);

    auto pie = qobject_cast<QPieSeries *>(form->Chart2->chart()->series().value(0));
    QVERIFY(pie);
    // Run after both queries, which must give the same result: row 5 is the typed class with its
    // total, and its chart point joins code and name into one label.
    auto checkSixRows = [&] {
        QCOMPARE(form->CDS_TMP->rowCount(), 6);
        QCOMPARE(form->CDS_TMP->data(form->CDS_TMP->index(5, 0)).toString(), QStringLiteral("9"));
        QCOMPARE(form->CDS_TMP->data(form->CDS_TMP->index(5, 2), Qt::EditRole).toDouble(), 260.5);
        QCOMPARE(form->CDS_TMP->data(form->CDS_TMP->index(0, 2), Qt::EditRole).toDouble(), 100.0);
        QCOMPARE(pie->count(), 6);
        QCOMPARE(form->chartPoints()->at(5), (ChartPoint{QStringLiteral("9其他"), 260.5}));
    };
    checkSixRows();
    QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));

    // A new row nobody typed into is gone by the next Query.
    grid->setFocus();
    // The cursor is still on the typed row, now the last, so one Down appends a seventh. The
    // second Query has to drop that one and come back to six.
    QCOMPARE(grid->currentIndex().row(), 5);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(form->CDS_TMP->rowCount(), 7);
    QTest::mouseClick(form->bsSkinButton1, Qt::LeftButton);
    checkSixRows();
    QVERIFY2(errors.texts().isEmpty(), qPrintable(errors.texts().join('\n')));
}

QTEST_MAIN(TestGridEditing)
#include "tst_gridediting.moc"
