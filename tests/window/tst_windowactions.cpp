/*
 * Drives the ledger window as a user would, through key presses, context menus and the clipboard,
 * and compares what it shows, copies and prints with the amounts expected for a few months. QtTest
 * calls init() and cleanup() around each test function and data row, so a test starts from a
 * fresh, active window and leaves no top-level widget behind. Tests that need amounts run a query
 * first and then act on the grid, the two charts or the printer. The clipboard is shared with the
 * rest of the process, so the window's copy tests clear it before the action under test.
 */
#include "chartactions.h"
#include "chartpointsmodel.h"
#include "gridclipboard.h"
#include "ledgerwindow.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "popupmenu.h"
#include "reportprinter.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "windowactions.h"
#include "zebdbgrid.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QtCharts/QPieSeries>
#include <QtTest>

namespace {

// Opens the widget's context menu, notes its entries as "text\tshortcut",
// and triggers the entry `trigger` if given (else closes the menu).
QStringList contextMenuOf(QAbstractScrollArea *area, const QString &trigger = QString(), bool byKey = false)
{
    QStringList entries;
    bool shortcutsHidden = false;
    auto open = [area, byKey] {
        if (byKey) {
            // The menu key as the platforms deliver it: to the focus widget,
            // at its centre.
            area->setFocus();
            // The keyboard event goes to the area itself and so uses its own coordinates. The
            // mouse event below goes to the viewport, whose origin may be shifted by the frame and
            // headers, so position and receiver have to change together.
            const QPoint pos = area->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, area->mapToGlobal(pos));
            QApplication::sendEvent(area, &event);
        } else {
            const QPoint pos = area->viewport()->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos, area->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(area->viewport(), &event);
        }
    };
    // The lambda fills entries and shortcutsHidden by reference, and both are read only after
    // withPopupMenu has returned.
    withPopupMenu(open, [&](QMenu *menu) {
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // A key is named either by the action's shortcut or, as in Qt's
            // own menus, after a tab in its text.
            entries << (action->shortcut().isEmpty()
                            ? action->text()
                            : action->text() + QLatin1Char('\t') + action->shortcut().toString());
            // Qt can leave a shortcut working while not drawing it in a context menu. One such
            // action is enough to set the flag.
            shortcutsHidden = shortcutsHidden || !action->isShortcutVisibleInContextMenu();
            // Only the part before the tab is compared, so "複製" finds an entry whose text carries
            // its key. The test for an empty trigger keeps separators, whose text is empty too,
            // from being chosen when only a listing is wanted.
            if (action->text().section(QLatin1Char('\t'), 0, 0) == trigger && !trigger.isEmpty())
                chosen = action;
        }
        // Return triggers the active action, so the choice must be made active before the key is
        // sent. A trigger that matches no entry leaves chosen null, and Escape then closes the
        // menu without running anything.
        if (chosen)
            menu->setActiveAction(chosen);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    // The extra entry makes the caller's comparison with the expected list fail and shows the
    // reason in its output.
    if (shortcutsHidden)
        entries << QStringLiteral("(a shortcut is hidden)");
    return entries;
}

// Counts clearly red pixels; the limits are strict, so (201, 59, 59) counts and (200, 0, 0) does
// not. QRect's bottom() and right() are the last row and column inside the area, hence the
// inclusive loops.
int redPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return count;
}

} // namespace

class TestWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void yearBoxHasFocusOnOpen();
    void f5RunsTheQuery();
    void ctrlCCopiesTheTable_data();
    void ctrlCCopiesTheTable();
    void copyKeepsCellsApart();
    void chartCopyIsTheChartImage_data();
    void chartCopyIsTheChartImage();
    void contextMenusShowTheirKeys_data();
    void contextMenusShowTheirKeys();
    void printPreviewsOnePage();
    void printHeadingNamesThePeriodOfTheAmounts();
    void printedPageHoldsTableAndCharts();

private:
    std::unique_ptr<LedgerWindow> m_window;
};

void TestWindowActions::init()
{
    // The database must be ready before the form is shown, and the form must be active before keys
    // are sent, since focus and shortcuts depend on the active window. A failed check here makes
    // QtTest skip the test function.
    m_window = std::make_unique<LedgerWindow>();
    QVERIFY2(m_window->setUp(), qPrintable(m_window->ledger.lastOutput()));
    m_window->form->show();
    m_window->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->form.get()));
}

void TestWindowActions::cleanup()
{
    // The window is destroyed first, so that anything still listed afterwards is a menu, dialog or
    // other top-level widget that a test left open.
    m_window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestWindowActions::yearBoxHasFocusOnOpen()
{
    QCOMPARE(QApplication::focusWidget(), m_window->form->bsSkinEdit1);
}

void TestWindowActions::f5RunsTheQuery()
{
    TFormVelmora *form = m_window->form.get();
    QTest::keyClicks(form->bsSkinEdit1, QStringLiteral("2024"));
    QTest::keyClick(form->bsSkinEdit1, Qt::Key_Tab);
    QTest::keyClicks(form->bsSkinEdit2, QStringLiteral("03"));
    QTest::keyClick(form->bsSkinEdit2, Qt::Key_F5);
    // Column 2 holds the amount. EditRole gives the number itself, so the comparison does not
    // depend on display formatting.
    QCOMPARE(form->CDS_TMP->index(0, 2).data(Qt::EditRole).toDouble(), 1234567.89);
    // Reading count as a property avoids a cast to the pie series type. Five slices are expected
    // for the five rows, although March has a negative and a zero amount among them.
    QCOMPARE(form->Chart2->chart()->series().value(0)->property("count").toInt(), 5);

    // Again from the grid, for another month: the whole table follows.
    form->zebdbgrid1->setFocus();
    form->bsSkinEdit2->setText(QStringLiteral("04"));
    QTest::keyClick(form->zebdbgrid1, Qt::Key_F5);
    QCOMPARE(form->CDS_TMP->index(0, 2).data(Qt::EditRole).toDouble(), 99.0);
    // Row 2 held 765432.11 in March, so a zero here shows that the old amount was replaced and not
    // merely left standing beside the new first row.
    QCOMPARE(form->CDS_TMP->index(2, 2).data(Qt::EditRole).toDouble(), 0.0);
}

void TestWindowActions::ctrlCCopiesTheTable_data()
{
    QTest::addColumn<QVector<QPoint>>("selected"); // (column, row)
    QTest::addColumn<QStringList>("lines");

    const QStringList whole{
        QStringLiteral("類號\t類別\t金額"),     QStringLiteral("4\t營業收入\t1234567.89"),
        QStringLiteral("5\t營業成本\t-250.50"), QStringLiteral("6\t營業費用\t765432.11"),
        QStringLiteral("7\t營業外收益\t0.00"),  QStringLiteral("8\t營業外費用\t1000.00"),
    };
    QTest::newRow("one cell: the whole table") << QVector<QPoint>{{1, 2}} << whole;
    QTest::newRow("nothing selected: the whole table") << QVector<QPoint>{} << whole;
    QTest::newRow("two amounts") << QVector<QPoint>{
        {2, 0}, {2, 1}} << QStringList{QStringLiteral("金額"), QStringLiteral("1234567.89"), QStringLiteral("-250.50")};
    // The cells (1,3) and (2,4) span columns 1 to 2 and rows 3 to 4. The two unselected corners
    // stay as empty fields, so the first line ends with a tab and the second begins with one,
    // which keeps the columns aligned.
    QTest::newRow("corners of a block: the block, the rest blank")
        << QVector<QPoint>{{1, 3}, {2, 4}}
        << QStringList{QStringLiteral("類別\t金額"), QStringLiteral("營業外收益\t"), QStringLiteral("\t1000.00")};
}

void TestWindowActions::ctrlCCopiesTheTable()
{
    QFETCH(QVector<QPoint>, selected);
    QFETCH(QStringList, lines);
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));

    // Selections as a user makes them, with Ctrl held for more cells.
    form->zebdbgrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    form->zebdbgrid1->clearSelection();
    for (const QPoint &cell : selected)
        form->zebdbgrid1->selectionModel()->select(form->CDS_TMP->index(cell.y(), cell.x()),
                                                   QItemSelectionModel::Select);
    // Without this, text left by an earlier row could pass for the result of the key press.
    QApplication::clipboard()->clear();
    form->zebdbgrid1->setFocus();
    QTest::keyClick(form->zebdbgrid1, Qt::Key_C, Qt::ControlModifier);

    const QString text = QApplication::clipboard()->text();
    // Checked separately because the split below skips empty parts and would not notice a missing
    // final line break.
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    QCOMPARE(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
    // What a spreadsheet reads as numbers: C locale, no grouping.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
        const QString last = line.split(QLatin1Char('\t')).last();
        if (last.isEmpty())
            continue;
        bool ok = false;
        QLocale::c().toDouble(last, &ok);
        // Fails only for a last field that starts with a digit and does not parse as a number. The
        // heading line was dropped by mid(1), and blank fields were passed over above.
        QVERIFY2(ok || !last.at(0).isDigit(), qPrintable(line));
    }
}

void TestWindowActions::copyKeepsCellsApart()
{
    // A name with a tab and a line break must not open new cells or rows.
    MemoryTable table;
    table.addFieldDef(QStringLiteral("NAME"), MemoryTable::FieldType::String, 10);
    table.addFieldDef(QStringLiteral("RAMT"), MemoryTable::FieldType::Decimal);
    table.createDataSet();
    table.append();
    QVERIFY(table.setFieldValue(0, QStringLiteral("a\tb\nc")));
    QVERIFY(table.setFieldValue(1, 12345678.5));
    table.post();
    // Declared after the table, so it is destroyed first and its model outlives it.
    Tzebdbgrid grid;
    grid.setModel(&table);
    grid.setColumnTitle(0, QStringLiteral("名\t稱"));
    grid.setColumnTitle(1, QStringLiteral("金額"));

    // Each tab or line break inside a heading or value becomes one space, leaving two fields on
    // each of two lines. The amount 12345678.5 is written with two decimals, and with nothing
    // selected both rows of text are copied.
    QCOMPARE(GridClipboard::text(&grid), QStringLiteral("名 稱\t金額\na b c\t12345678.50\n"));
}

void TestWindowActions::chartCopyIsTheChartImage_data()
{
    QTest::addColumn<QString>("chart");
    QTest::newRow("bar") << QStringLiteral("Chart1");
    QTest::newRow("pie") << QStringLiteral("Chart2");
}

void TestWindowActions::chartCopyIsTheChartImage()
{
    QFETCH(QString, chart);
    TFormVelmora *form = m_window->form.get();
    auto view = form->findChild<QChartView *>(chart);
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QApplication::clipboard()->clear();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    const QImage copied = QApplication::clipboard()->image();
    // The image is measured in device pixels: a 400 by 300 view at a ratio of 2 must give 800 by
    // 600.
    QCOMPARE(copied.size(), view->size() * view->devicePixelRatioF());
    // The bars are red; the pie's first slice is drawn in the theme's first colour.
    if (view == form->Chart1) {
        QVERIFY(redPixels(copied, copied.rect()) > 100);
    } else {
        // The colour is taken from the slice, so the test does not fix the theme's value. Smoothed
        // edges blend with their surroundings and do not match exactly, so only a minimum count is
        // asked for.
        const QColor first = static_cast<QPieSeries *>(view->chart()->series().first())->slices().first()->color();
        int count = 0;
        for (int y = 0; y < copied.height(); ++y)
            for (int x = 0; x < copied.width(); ++x)
                count += copied.pixelColor(x, y).rgb() == first.rgb();
        QVERIFY(count > 100);
    }
}

void TestWindowActions::contextMenusShowTheirKeys_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QStringList>("entries");
    // The standard keys differ between platforms, so their names are built with the same
    // toString() form that contextMenuOf uses for an action's shortcut.
    const QString copyKey = QKeySequence(QKeySequence::Copy).toString();
    const QString printKey = QKeySequence(QKeySequence::Print).toString();
    const QStringList others{QStringLiteral("列印...\t") + printKey, QStringLiteral("重新查詢\tF5")};
    // The empty strings stand for separators, which have neither text nor shortcut. The last one
    // divides the editing entries from the copy entry that follows.
    const QStringList gridEditing{QStringLiteral("新增一列\tDown"),
                                  QStringLiteral("插入一列\tIns"),
                                  QStringLiteral("刪除此列\tCtrl+Del"),
                                  QString(),
                                  QStringLiteral("取消修改\tEsc"),
                                  QString(),
                                  QStringLiteral("移到下一個控制項\tCtrl+Tab"),
                                  QStringLiteral("移到上一個控制項\tCtrl+Shift+Tab"),
                                  QString()};
    const QString detailKey = QKeySequence(Qt::CTRL | Qt::Key_Return).toString();
    QTest::newRow("grid") << QStringLiteral("zebdbgrid1")
                          << gridEditing + QStringList{QStringLiteral("複製\t") + copyKey} + others
                                 + QStringList{QStringLiteral("科目明細與近十二個月...\t") + detailKey};
    QTest::newRow("bar chart") << QStringLiteral("Chart1")
                               << QStringList{QStringLiteral("複製圖表為圖片\t") + copyKey} + others;
    QTest::newRow("pie chart") << QStringLiteral("Chart2")
                               << QStringList{QStringLiteral("複製圖表為圖片\t") + copyKey} + others;
}

void TestWindowActions::contextMenusShowTheirKeys()
{
    QFETCH(QString, widget);
    QFETCH(QStringList, entries);
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    auto area = form->findChild<QAbstractScrollArea *>(widget);
    QVERIFY(area);

    QCOMPARE(contextMenuOf(area), entries);
    // The menu key must give the same entries in the same order as the mouse.
    QCOMPARE(contextMenuOf(area, QString(), true), entries);

    // The copy entry copies, from the menu as from the key.
    QApplication::clipboard()->clear();
    // The pattern matches the grid's "複製" as well as the charts' "複製圖表為圖片". The key after the tab
    // is cut off below because contextMenuOf compares the text alone.
    const QString copy = entries.filter(QRegularExpression(QStringLiteral("^複製"))).value(0);
    contextMenuOf(area, copy.section(QLatin1Char('\t'), 0, 0));
    if (area == form->zebdbgrid1)
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("1234567.89")));
    else
        QCOMPARE(QApplication::clipboard()->image().size(), area->size() * area->devicePixelRatioF());
}

void TestWindowActions::printHeadingNamesThePeriodOfTheAmounts()
{
    TFormVelmora *form = m_window->form.get();
    auto actions = form->findChild<WindowActions *>();
    QVERIFY(actions);
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(form->lastQueryPeriod(), QStringLiteral("2024/03"));

    // The next Query cannot connect: the grid shows no amounts, none of
    // March's, under April's heading.
    m_window->module->SQLConnection1->close();
    // Names a database file that is not there. The connection was closed just before, so the next
    // query has to connect anew and meets this setting.
    m_window->ledger.writeConfig(m_window->ledger.folder() + QStringLiteral("/missing.fdb"));
    MessageBoxCatcher boxes;
    m_window->query(QStringLiteral("2024"), QStringLiteral("04"));
    QCOMPARE(boxes.texts().size(), 1);
    // The period moves on to April even though the query failed, so the amounts must be cleared
    // with it for heading and table to agree.
    QCOMPARE(form->lastQueryPeriod(), QStringLiteral("2024/04"));
    QCOMPARE(actions->reportSubtitle(), QStringLiteral("查詢期間 2024/04"));
    // Empty texts, not "0.00": a failed query must look different from a month whose amounts are
    // zero.
    QCOMPARE(amountTexts(form->CDS_TMP), QStringList({"", "", "", "", ""}));
    QCOMPARE(form->chartPoints()->count(), 0);

    // Restores the working configuration. The recorded messages are cleared so that the check
    // below sees only those of the new query, which must recover without a restart.
    m_window->ledger.writeConfig();
    boxes.clear();
    m_window->query(QStringLiteral("2024"), QStringLiteral("04"));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(actions->reportSubtitle(), QStringLiteral("查詢期間 2024/04"));
}

void TestWindowActions::printPreviewsOnePage()
{
    TFormVelmora *form = m_window->form.get();
    auto actions = form->findChild<WindowActions *>();
    QVERIFY(actions);
    QCOMPARE(actions->reportSubtitle(), QStringLiteral("尚未查詢"));
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QCOMPARE(actions->reportSubtitle(), QStringLiteral("查詢期間 2024/03"));

    // Stays at -1 if no preview widget is found, which tells that case from a preview with no
    // pages.
    int pages = -1;
    QString title;
    // Registered before the key press because the preview is modal: the callback has to read its
    // values and reject the dialog from inside, or the key click would not return. done() then
    // confirms that this took place.
    const ModalCall closer = whenModal("QPrintPreviewDialog", [&](QWidget *dialog) {
        title = dialog->windowTitle();
        if (auto preview = dialog->findChild<QPrintPreviewWidget *>())
            pages = preview->pageCount();
        static_cast<QDialog *>(dialog)->reject();
    });
    QTest::keyClick(form->bsSkinEdit1, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(closer.done());
    QCOMPARE(title, form->windowTitle());
    QCOMPARE(pages, 1);
}

void TestWindowActions::printedPageHoldsTableAndCharts()
{
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    ReportPrinter printer(form->zebdbgrid1, form->Chart1, form->Chart2);
    printer.setHeading(form->windowTitle(), QStringLiteral("查詢期間 2024/03"));

    // An A4 landscape page at 100 dots per inch.
    QImage page(1169, 827, QImage::Format_RGB32);
    // A4 is 297 by 210 mm, and 297 / 25.4 * 100 gives 1169, 210 / 25.4 * 100 gives 827. A new
    // QImage has undefined contents, so the white fill is needed before colours and dark lines can
    // be counted.
    page.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved and read.
        QPainter painter(&page);
        printer.paint(&painter, QRectF(page.rect()));
    }
    if (qEnvironmentVariableIsSet("VELMORA_GRAB_DIR"))
        page.save(qEnvironmentVariable("VELMORA_GRAB_DIR") + QStringLiteral("/printed-page.png"));

    // Bars on the right, none on the left.
    QVERIFY(redPixels(page, QRect(page.width() / 2, 0, page.width() / 2, page.height())) > 1000);
    // Covers x from 0 to 388 and y from 0 to 412, the upper left where the table is expected.
    QCOMPARE(redPixels(page, QRect(0, 0, page.width() / 3, page.height() / 2)), 0);
    // The pie under the table: the first slice's colour in the lower left.
    const QColor slice = static_cast<QPieSeries *>(form->Chart2->chart()->series().first())->slices().first()->color();
    int sliceCount = 0;
    for (int y = page.height() / 2; y < page.height(); ++y)
        for (int x = 0; x < page.width() * 2 / 5; ++x)
            sliceCount += page.pixelColor(x, y).rgb() == slice.rgb();
    QVERIFY(sliceCount > 500);
    // The table: the title row and five rows make seven lines across
    // the left edge of its cells.
    int lines = 0;
    // Remembers whether the pixel above was dark, so a line several pixels thick counts once:
    // light, dark, dark, light, dark makes two lines.
    bool onLine = false;
    // Close enough to the left edge to cross the horizontal rules before any cell text. The count
    // holds only while nothing else dark lies in this column in the upper half.
    const int x = 3;
    for (int y = 0; y < page.height() / 2; ++y) {
        const bool dark = qGray(page.pixel(x, y)) < 100;
        lines += dark && !onLine;
        onLine = dark;
    }
    QCOMPARE(lines, 7);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TestWindowActions)
#include "tst_windowactions.moc"
