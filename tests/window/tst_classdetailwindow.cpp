/*
 * Drives the class detail window with key presses, clicks and menus from the main window, and also
 * builds it directly from query results, then compares rows, bars, copies, printed texts and
 * accessible texts with known ledger entries. The window is modal when a gesture opens it, so a
 * test first arms a timer (watchDetail, and choosePopupEntry for menus) and only then sends the
 * event; the timer records the window into a Seen and closes it. Tests that need the window to
 * stay up get it from openDirectly. Before each test or data row init makes a new ledger and main
 * window, and cleanup checks that no top-level widget is left.
 */
#include "accessibility.h"
#include "accountbreakdownmodel.h"
#include "classdetailgestures.h"
#include "classdetailquery.h"
#include "classdetailwindow.h"
#include "gridclipboard.h"
#include "ledgerwindow.h"
#include "memorytable.h"
#include "modalrunner.h"
#include "reportprinter.h"
#include "sqlconnection.h"
#include "tableamounts.h"
#include "zebdbgrid.h"

#include <QAccessible>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// What a detail window showed before it was closed. The watch ends with
// the object, so a test's watch cannot outlive the test.
struct Seen
{
    // Set once a visible, active detail window was found. It stays false when the time runs out,
    // which is what the tests that expect no window check.
    bool shown = false;
    // True when Esc alone hid or destroyed the window, before the fallback had to close it.
    bool closedByEscape = false;
    // Where the keyboard was when the window came up.
    QString focus;
    // x is the column and y the row, so QPoint(0, 0) is the number of the first account.
    QPoint currentCell;
    QString title;
    QStringList rows;    // "account|amount|share" as displayed
    QStringList periods; // bar categories
    // Values of the first bar set, in the order of the periods.
    QVector<double> amounts;
    QTimer poll;
    QElapsedTimer clock;
};

// Notes the next detail window that opens, then presses Esc on it (and
// closes it anyway if Esc did not).
void watchDetail(Seen *seen, int timeoutMs = 20000)
{
    seen->clock.start();
    // The timer is sender and context at once: when the Seen is destroyed, its timer goes too and
    // the lambda with the raw pointer to it can no longer run.
    QObject::connect(&seen->poll, &QTimer::timeout, &seen->poll, [seen, timeoutMs] {
        // Asks for the active modal widget at each tick, because the gesture that opens the window
        // gives the test no pointer to it.
        auto window = qobject_cast<ClassDetailWindow *>(QApplication::activeModalWidget());
        // Active: the keyboard has come to it.
        if (!window || !window->isVisible() || !window->isActiveWindow()) {
            // The limit is checked only while there is no window to note, and giving up is silent:
            // the test has to look at `shown` itself.
            if (seen->clock.elapsed() > timeoutMs)
                seen->poll.stop();
            return;
        }
        // Stopped before anything is read or sent: the key press below runs event handlers, and
        // another tick in between would append the rows a second time.
        seen->poll.stop();
        seen->shown = true;
        seen->title = window->windowTitle();
        if (QApplication::focusWidget())
            seen->focus = QApplication::focusWidget()->objectName();
        // The table and the chart are read before Esc is sent, since the window may not exist
        // afterwards.
        const QModelIndex current = window->accountTable()->currentIndex();
        seen->currentCell = QPoint(current.column(), current.row());
        const QAbstractItemModel *model = window->accountTable()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            seen->rows << cells.join(QLatin1Char('|'));
        }
        QChart *chart = window->monthsChart()->chart();
        // A missing axis or bar series leaves the lists empty, so the test fails at its comparison
        // and not with a null pointer inside the timer.
        auto axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        seen->periods = axis ? axis->categories() : QStringList();
        auto bars = qobject_cast<QBarSeries *>(chart->series().value(0));
        for (int i = 0; bars && i < bars->barSets().first()->count(); ++i)
            seen->amounts << bars->barSets().first()->at(i);
        {
            // The guard turns null if Esc deletes the window, so the checks after the key press
            // never touch a dead object. The reject ends a window that ignored Esc; without it the
            // modal window would stay and the test could hang instead of failing.
            QPointer<ClassDetailWindow> guard(window);
            QTest::keyClick(window, Qt::Key_Escape);
            seen->closedByEscape = !guard || !guard->isVisible();
            if (guard && guard->isVisible())
                guard->reject();
        }
    });
    seen->poll.start(20);
}

// Picks the entry `text` of the next popup menu (Escape when none has it);
// `entries` must live until the menu has come, or for two seconds.
void choosePopupEntry(const QString &text, QStringList *entries = nullptr)
{
    // On the heap because this function returns before the menu opens. The timer deletes itself
    // once it has met a menu or waited in vain, and belongs to the application until then.
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Captured by value: the text is copied and the clock shared, but `entries` is a bare pointer
    // to the caller's list.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && clock->elapsed() > 2000) {
            timer->stop();
            timer->deleteLater();
        }
        if (!menu)
            return;
        // Stopped before the key is sent, because the chosen action may run for long with an event
        // loop of its own, and later ticks would press keys in other popups.
        timer->stop();
        timer->deleteLater();
        QAction *chosen = nullptr;
        // The loop does not stop at a match, so `entries` gets the complete menu. A disabled entry
        // is listed but not chosen; of two enabled entries with the same text the last one wins.
        for (QAction *action : menu->actions()) {
            if (entries)
                *entries << action->text();
            if (action->text() == text && action->isEnabled())
                chosen = action;
        }
        // Return triggers the menu's active action, so the entry is made active first. Escape
        // closes a menu without the entry, and whoever opened it is not left waiting.
        if (chosen)
            menu->setActiveAction(chosen);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    timer->start(10);
}

// Viewport position in the middle of a bar, halfway between the axis and its value, which works
// for negative bars too: -250.5 at index 11 maps the point (11, -125.25). A value of 0 gives a
// point on the axis with no bar under it. The bar series must be the chart's first series.
QPoint barCentre(QChartView *view, int index)
{
    QChart *chart = view->chart();
    auto bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    const double value = bars->barSets().first()->at(index);
    const QPointF inChart = chart->mapToPosition(QPointF(index, value / 2), bars);
    return view->mapFromScene(chart->mapToScene(inChart));
}

// Viewport position inside a slice, on its middle angle and at 0.6 of the pie's radius. Qt counts
// pie angles in degrees clockwise from twelve o'clock, hence sin for x and -cos for y: a slice
// from 0 to 90 has its middle at 45, so the point lies about 0.42 of the radius to the right and
// as much above the centre. This takes the pie to be centred in the plot area.
QPoint sliceCentre(QChartView *view, int index)
{
    QChart *chart = view->chart();
    auto pie = qobject_cast<QPieSeries *>(chart->series().value(0));
    const QPieSlice *slice = pie->slices().at(index);
    const QRectF plot = chart->plotArea();
    const double radius = pie->pieSize() * qMin(plot.width(), plot.height()) / 2;
    const double angle = (slice->startAngle() + slice->angleSpan() / 2) * M_PI / 180.0;
    const QPointF inChart = plot.center() + QPointF(std::sin(angle), -std::cos(angle)) * radius * 0.6;
    return view->mapFromScene(chart->mapToScene(inChart));
}

// A page that keeps the texts painted on it, in order, and nothing else.
class TextRecorder : public QPaintDevice
{
public:
    QStringList texts() const { return m_engine.texts; }
    // QPainter asks for the engine through this const method, which is why the member is mutable.
    // Painters opened one after another share it, so their texts add up.
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    // The figures must agree with each other, since layout and font sizes follow from them: 1169
    // by 827 dots at 100 dpi are 11.69 by 8.27 inches, which is 297 by 210 mm, an A4 page on its
    // side.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1169;
        case PdmHeight:
            return 827;
        case PdmWidthMM:
            return 297;
        case PdmHeightMM:
            return 210;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 100;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale to get the ratio as a fraction, so it comes out
        // as 1; the default of 0 would make it 0.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Engine : QPaintEngine
    {
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        // QPainter passes text on in items, and each item becomes one entry. A search for a whole
        // amount therefore needs that amount to arrive as a single item.
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        Type type() const override { return User; }
        QStringList texts;
    };
    mutable Engine m_engine;
};

// The detail window's rows, "account|amount|share" as displayed.
QStringList shownRows(const ClassDetailWindow *window)
{
    // Gives the form of Seen::rows for a window the test holds itself. An empty cell stays as an
    // empty part, as in "4102||".
    QStringList rows;
    const QAbstractItemModel *model = window->accountTable()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A copied account table: the titles, then each account's number and
// amount as text and its share as a number at full precision (its last
// bit is the floating-point unit's, so compared as a double).
struct CopiedAccount
{
    QString number;
    QString amount;
    // In per cent, not rounded to the tenth that the table shows.
    double share;
};

// The expected list includes the total's row. A failed QCOMPARE returns from this helper only: the
// test is marked as failed, but its caller goes on.
void compareCopiedAccounts(const QString &copied, const QVector<CopiedAccount> &expected)
{
    const QStringList lines = copied.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("科目\t金額\t佔比 (%)"));
    // One part for the titles and one, empty, after the last newline: three expected rows make
    // five parts.
    QCOMPARE(lines.size(), expected.size() + 2);
    QCOMPARE(lines.last(), QString());
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList cells = lines.at(i + 1).split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells.at(0), expected.at(i).number);
        QCOMPARE(cells.at(1), expected.at(i).amount);
        bool ok = false;
        // QCOMPARE compares doubles with a relative tolerance, which absorbs a difference in the
        // last bit. `ok` is written while this line is evaluated, so it can only be checked after
        // it.
        QCOMPARE(QLocale::c().toDouble(cells.at(2), &ok), expected.at(i).share);
        QVERIFY2(ok, qPrintable(cells.at(2)));
    }
}

// Shares are taken of the signed total: -300.50 / -250.50 is 119.96 %, shown as 120.0, and 50 /
// -250.50 is -19.96 %, shown as -20.0. A share can thus be above 100 or below 0 while they still
// add up to 100.
const QStringList MarchOfClass5{"5101|-300.50|120.0", "5102|50.00|-20.0", "合計|-250.50|100.0"};

} // namespace

// The detail window as the user reaches it from the main window, on a
// ledger of its own (see LedgerWindow: class 5 in March 2024 is -300.50 and
// 50, class 4 has 1,234,567.89 in March and 99 in April).
class TestClassDetailWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridOpensTheCurrentClass_data();
    void gridOpensTheCurrentClass();
    void chartsOpenThePointsClass_data();
    void chartsOpenThePointsClass();
    void nothingToOpenBeforeAQuerySucceeds();
    void gridKeysKeepTheirMeaning_data();
    void gridKeysKeepTheirMeaning();
    void databaseErrorShowsOneMessageAndLeavesTheWindowAsItWas();
    void detailCopiesPrintsAndIsDescribed();
    void keyboardLeavesTheTableForTheChart();
    void sizedToItsRows_data();
    void sizedToItsRows();
    void textsFitAtTheScreensScale();
    void failedQueryShowsNoOtherPeriod();
    void amountsAreTheServersDigitForDigit();
    void accountsThatDifferNeverLookAlike_data();
    void accountsThatDifferNeverLookAlike();
    void overflowingMonthIsMarked();

private:
    // For tests that inspect the window while it is open. The caller owns and shows it; the result
    // is null when a query fails, so it has to be checked first.
    std::unique_ptr<ClassDetailWindow> openDirectly(const QString &code, const QString &name, const QString &period);
    // Owns the ledger, the data module and the main form the tests work on; made anew by init and
    // destroyed by cleanup.
    std::unique_ptr<LedgerWindow> m_window;
};

void TestClassDetailWindow::init()
{
    // The added dates sit on the edges of the twelve months that end with March 2024: 2023/04/30
    // belongs to the first of them, while 2023/03/31 is one day too early, so its 1000 must not
    // turn up in any bar.
    m_window = std::make_unique<LedgerWindow>();
    QVERIFY2(m_window->setUp(), qPrintable(m_window->ledger.lastOutput()));
    // Twelve months back across the year's end, and a second account of 4.
    QVERIFY(m_window->ledger.run(QStringLiteral("INSERT INTO ACC_MAST VALUES (7, '2023/04/30', '5101', 10);"
                                                "INSERT INTO ACC_MAST VALUES (8, '2023/12/31', '5103', 20.25);"
                                                "INSERT INTO ACC_MAST VALUES (9, '2023/03/31', '5101', 1000);"
                                                "INSERT INTO ACC_MAST VALUES (10, '2024/03/03', '4102', -7.5);")));
    // Shown is not enough: without an active window there is no focus widget, and the tests send
    // keys and compare the focus.
    m_window->form->show();
    m_window->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window->form.get()));
}

void TestClassDetailWindow::cleanup()
{
    // The main window goes first, so that the check finds only what the test left behind. Hidden
    // top-level widgets count as well, which is why a test has to get rid of its tool tips.
    m_window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestClassDetailWindow::gridOpensTheCurrentClass_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+Return") << "Ctrl+Return";
    // Return and the keypad's Enter are different key codes in Qt, and the keypad adds a modifier
    // of its own, so a shortcut for one does not cover the other.
    QTest::newRow("Ctrl+Enter on the keypad") << "Ctrl+Enter";
    QTest::newRow("menu entry") << "menu";
}

void TestClassDetailWindow::gridOpensTheCurrentClass()
{
    QFETCH(QString, how);
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    form->zebdbgrid1->setFocus();
    form->zebdbgrid1->setCurrentIndex(form->CDS_TMP->index(1, 1));
    // Records are counted from 0 here: row 1, class 5, is record 1.
    QCOMPARE(form->CDS_TMP->recNo(), 1);

    Seen seen;
    // Armed before the gesture. In the menu case two timers run side by side; this one ignores the
    // popup, because it looks for a modal widget and a detail window.
    watchDetail(&seen);
    if (how == QLatin1String("menu")) {
        QStringList entries;
        choosePopupEntry(QStringLiteral("科目明細與近十二個月..."), &entries);
        const QPoint pos = form->zebdbgrid1->visualRect(form->zebdbgrid1->currentIndex()).center();
        // A right click sent to a widget by QTest is a mouse event and nothing more, so the
        // context menu's event is built by hand, with the same spot in viewport and global
        // coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, form->zebdbgrid1->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(form->zebdbgrid1->viewport(), &event);
        QVERIFY2(entries.contains(QStringLiteral("科目明細與近十二個月...")),
                 qPrintable(entries.join(QLatin1Char(','))));
    } else if (how == QLatin1String("Ctrl+Return")) {
        QTest::keyClick(form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
    } else {
        QTest::keyClick(form->zebdbgrid1, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    }
    // Runs the event loop while it waits, so it does not matter whether the window was opened and
    // closed within the key press or comes up afterwards.
    QTRY_VERIFY(seen.shown);
    QVERIFY(seen.closedByEscape);
    QCOMPARE(seen.title, QStringLiteral("5營業成本 明細"));
    // The keyboard starts on the largest account and comes back to the
    // grid's row.
    QCOMPARE(seen.focus, QStringLiteral("accountTable"));
    QCOMPARE(seen.currentCell, QPoint(0, 0));
    QCOMPARE(form->focusWidget(), form->zebdbgrid1);
    QCOMPARE(form->zebdbgrid1->currentIndex().row(), 1);
    QCOMPARE(seen.rows, MarchOfClass5);
    // The total is the grid's amount, as the grid shows it.
    QCOMPARE(seen.rows.last().section(QLatin1Char('|'), 1, 1), form->CDS_TMP->index(1, 2).data().toString());
    QCOMPARE(seen.periods, (QStringList{"2023/04", "2023/05", "2023/06", "2023/07", "2023/08", "2023/09", "2023/10",
                                        "2023/11", "2023/12", "2024/01", "2024/02", "2024/03"}));
    // One value per period, with 0 for months without entries: index 0 is the 10 of 30 April,
    // index 8 the 20.25 of 31 December, and index 11 the month queried, -300.50 + 50.
    QCOMPARE(seen.amounts, (QVector<double>{10, 0, 0, 0, 0, 0, 0, 0, 20.25, 0, 0, -250.5}));
    // The main window is as it was.
    QCOMPARE(form->CDS_TMP->recordCount(), 5);
    QCOMPARE(form->CDS_TMP->state(), MemoryTable::State::Browse);
}

void TestClassDetailWindow::chartsOpenThePointsClass_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<bool>("byKey");
    // Index of the bar or slice, which is also the class's row in the grid: 1 is class 5, 3 is
    // class 7.
    QTest::addColumn<int>("point");
    QTest::addColumn<QString>("title");
    QTest::newRow("double click on a bar") << "Chart1" << false << 1 << "5營業成本 明細";
    QTest::newRow("double click on a slice") << "Chart2" << false << 0 << "4營業收入 明細";
    QTest::newRow("Enter on the bar chart") << "Chart1" << true << 1 << "5營業成本 明細";
    QTest::newRow("Enter on the pie chart") << "Chart2" << true << 3 << "7營業外收益 明細";
}

void TestClassDetailWindow::chartsOpenThePointsClass()
{
    QFETCH(QString, chart);
    QFETCH(bool, byKey);
    QFETCH(int, point);
    QFETCH(QString, title);
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    auto view = form->findChild<QChartView *>(chart);
    QVERIFY(view);

    Seen seen;
    watchDetail(&seen);
    if (byKey) {
        QStringList entries;
        // The chart's chooser lists code and name joined, so the text is put together from columns
        // 0 and 1 of the point's row.
        choosePopupEntry(form->CDS_TMP->index(point, 0).data().toString()
                             + form->CDS_TMP->index(point, 1).data().toString(),
                         &entries);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
        // Compared right after the key press: the menu has to be opened and answered within it, or
        // the list would still be empty.
        QCOMPARE(entries, (QStringList{"4營業收入", "5營業成本", "6營業費用", "7營業外收益", "8營業外費用"}));
    } else {
        // Both helpers read the chart's present layout, so they are called after the query, and
        // they return viewport coordinates, so the click goes to the viewport and not to the view.
        const QPoint pos = view == form->Chart1 ? barCentre(view, point) : sliceCentre(view, point);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
    QTRY_VERIFY(seen.shown);
    // The click did not zoom the bar chart either.
    QVERIFY(!view->chart()->isZoomed());
    QCOMPARE(seen.title, title);
    // The accounts are compared for class 5 alone; the other data rows check the title.
    if (point == 1)
        QCOMPARE(seen.rows, MarchOfClass5);
    // Enter did not run the Query behind the chooser's back.
    QCOMPARE(form->lastQueryPeriod(), QStringLiteral("2024/03"));
}

void TestClassDetailWindow::nothingToOpenBeforeAQuerySucceeds()
{
    TFormVelmora *form = m_window->form.get();
    auto gestures = form->findChild<ClassDetailGestures *>();
    QVERIFY(gestures);
    QVERIFY(!gestures->gridAction()->isEnabled());
    // Null, and not just empty, is the mark for no period queried yet.
    QVERIFY(form->lastQueryPeriod().isNull());

    Seen seen;
    // The watch gives up after 300 ms and the test looks after 400, so the timer is done by the
    // time `shown` is read and cannot catch a window of a later step.
    watchDetail(&seen, 300);
    form->zebdbgrid1->setFocus();
    // Sent to the grid and not to the action, so a shortcut that works in spite of the disabled
    // action would be noticed.
    QTest::keyClick(form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
    QTest::qWait(400);
    QVERIFY(!seen.shown);

    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QVERIFY(gestures->gridAction()->isEnabled());
    QCOMPARE(form->lastQueryPeriod(), QStringLiteral("2024/03"));
}

void TestClassDetailWindow::gridKeysKeepTheirMeaning_data()
{
    // Key, modifiers and state are stored as int, which needs no meta type of their own, and are
    // turned back into Qt's types when the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // A query leaves five rows, so 6 means that the key added a record and 5 that it did not.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("state");
    // On the last row.
    QTest::newRow("Down appends") << int(Qt::Key_Down) << int(Qt::NoModifier) << 6 << int(MemoryTable::State::Insert);
    QTest::newRow("Insert inserts") << int(Qt::Key_Insert) << int(Qt::NoModifier) << 6
                                    << int(MemoryTable::State::Insert);
    // Opening the cell editor does not by itself take the data out of Browse.
    QTest::newRow("F2 edits") << int(Qt::Key_F2) << int(Qt::NoModifier) << 5 << int(MemoryTable::State::Browse);
    QTest::newRow("Ctrl+Return opens the detail")
        << int(Qt::Key_Return) << int(Qt::ControlModifier) << 5 << int(MemoryTable::State::Browse);
}

void TestClassDetailWindow::gridKeysKeepTheirMeaning()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, rows);
    QFETCH(int, state);
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    Tzebdbgrid *grid = form->zebdbgrid1;
    grid->setFocus();
    // Index 4 is the last of the five rows, class 8, whose name the title at the end must carry.
    grid->setCurrentIndex(form->CDS_TMP->index(4, 1));

    // Return occurs in one data row only, the one with Ctrl, so the key alone tells whether a
    // window is expected.
    const bool opens = key == Qt::Key_Return;
    Seen seen;
    watchDetail(&seen, opens ? 20000 : 300);
    QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (opens)
        QTRY_VERIFY(seen.shown);
    else
        QTest::qWait(400);
    QCOMPARE(seen.shown, opens);
    QCOMPARE(form->CDS_TMP->recordCount(), rows);
    QCOMPARE(int(form->CDS_TMP->state()), state);
    // A cell editor has the focus after F2 only.
    QWidget *focus = QApplication::focusWidget();
    // An open editor is a focused widget inside the grid. The grid itself is excluded, and a null
    // focus counts as no editor.
    QCOMPARE(focus && focus != grid && grid->isAncestorOf(focus), key == Qt::Key_F2);
    if (opens)
        QCOMPARE(seen.title, QStringLiteral("8營業外費用 明細"));
}

void TestClassDetailWindow::databaseErrorShowsOneMessageAndLeavesTheWindowAsItWas()
{
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2024"), QStringLiteral("03"));
    QStringList amounts;
    for (int row = 0; row < form->CDS_TMP->rowCount(); ++row)
        amounts << form->CDS_TMP->index(row, 2).data().toString();
    // The charts' descriptions follow the points once the Query is over.
    QTRY_VERIFY(form->Chart1->accessibleDescription().startsWith(QStringLiteral("4營業收入")));
    const QString bars = form->Chart1->accessibleDescription();
    const QString slices = form->Chart2->accessibleDescription();

    // The server is gone: the connection drops and the database moved.
    m_window->module->SQLConnection1->close();
    m_window->ledger.writeConfig(m_window->ledger.folder() + QStringLiteral("/moved.fdb"));
    {
        // The catcher and the watch live in this block only, so neither of them interferes with
        // the steps that follow.
        MessageBoxCatcher boxes;
        Seen seen;
        watchDetail(&seen, 1000);
        form->zebdbgrid1->setFocus();
        QTest::keyClick(form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(boxes.texts().size(), 1);
        // The first box has come by now; the extra wait gives a second one the time to appear
        // before the count is checked again.
        QTest::qWait(300);
        QCOMPARE(boxes.texts().size(), 1);
        // The new file name in the message shows that it was the moved database that failed, and
        // not something else on the way.
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("moved.fdb")), qPrintable(boxes.texts().first()));
        QVERIFY(!seen.shown);
    }
    QStringList after;
    for (int row = 0; row < form->CDS_TMP->rowCount(); ++row)
        after << form->CDS_TMP->index(row, 2).data().toString();
    QCOMPARE(after, amounts);
    QCOMPARE(form->Chart1->accessibleDescription(), bars);
    QCOMPARE(form->Chart2->accessibleDescription(), slices);
    QCOMPARE(form->lastQueryPeriod(), QStringLiteral("2024/03"));

    // Back again: the window queries and opens details as before.
    m_window->ledger.writeConfig();
    m_window->query(QStringLiteral("2024"), QStringLiteral("04"));
    QCOMPARE(form->CDS_TMP->index(0, 2).data().toString(), QStringLiteral("99.00"));
    // The offscreen platform does not always give the window its
    // activation back after a message box.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    Seen seen;
    watchDetail(&seen);
    form->zebdbgrid1->setFocus();
    form->zebdbgrid1->setCurrentIndex(form->CDS_TMP->index(0, 1));
    QTest::keyClick(form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(seen.shown);
    // April has a single entry in class 4, so the account and the total read alike.
    QCOMPARE(seen.rows, (QStringList{"4101|99.00|100.0", "合計|99.00|100.0"}));
}

std::unique_ptr<ClassDetailWindow> TestClassDetailWindow::openDirectly(const QString &code, const QString &name,
                                                                       const QString &period)
{
    // The connection is found by its name, that of the data module's connection, so init must have
    // set up the module before this is called.
    ClassDetailQuery query(QStringLiteral("DataModPub.SQLConnection1"));
    AccountBreakdown::Result accounts;
    QVector<TwelveMonths::Month> months;
    QString error;
    // The second query is skipped when the first fails, so `error` holds the message of the one
    // that did. It goes to the test's log, and the caller fails on the null pointer.
    if (!query.accounts(period, code, &accounts, &error) || !query.twelveMonths(period, code, &months, &error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    return std::make_unique<ClassDetailWindow>(code, name, period, accounts, months);
}

void TestClassDetailWindow::detailCopiesPrintsAndIsDescribed()
{
    auto window = openDirectly(QStringLiteral("4"), QStringLiteral("營業收入"), QStringLiteral("2024/3"));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // A one-digit month: its own twelve periods, none matching dates
    // stored with two-digit months.
    QCOMPARE(window->accountModel()->rowCount(), 1);
    // The single row counted above is the total, with no account over it. The period keeps its
    // form when it is stepped back: "2024/3" starts at "2023/4", without a zero put in.
    QCOMPARE(window->monthsChart()->accessibleDescription().split(QLatin1Char('\n')).first(),
             QStringLiteral("2023/4: 0.00 (0.0%)"));

    // With a two-digit month the stored dates match: 4101 has 1,234,567.89 and 4102, added by
    // init, -7.50, which makes 1,234,560.39.
    window = openDirectly(QStringLiteral("4"), QStringLiteral("營業收入"), QStringLiteral("2024/03"));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    // Copied as the main grid copies: plain numbers under the titles, the
    // shares at full precision (shown to a tenth, 100.0 and -0.0).
    QApplication::clipboard()->clear();
    // The clipboard was emptied just before, so an old text cannot pass for the copy.
    window->accountTable()->setFocus();
    QTest::keyClick(window->accountTable(), Qt::Key_C, Qt::ControlModifier);
    // 1234567.89 / 1234560.39 is 100.0006 % and -7.50 / 1234560.39 is -0.0006 %; together they
    // make 100 again.
    compareCopiedAccounts(QApplication::clipboard()->text(), {{"4101", "1234567.89", 100.0006075036961},
                                                              {"4102", "-7.50", -0.0006075036961132376},
                                                              {"合計", "1234560.39", 100}});
    QApplication::clipboard()->clear();
    window->monthsChart()->setFocus();
    QTest::keyClick(window->monthsChart(), Qt::Key_C, Qt::ControlModifier);
    // The image is measured in device pixels: at a ratio of 1.5 it is one and a half times as wide
    // and as high as the widget.
    QCOMPARE(QApplication::clipboard()->image().size(),
             window->monthsChart()->size() * window->monthsChart()->devicePixelRatioF());

    // Ctrl+P previews the page, headed by the class and the period.
    QString previewTitle;
    // Set up before Ctrl+P, because the preview is modal. The callback closes it, and `done` is
    // checked as soon as the key press returns.
    const ModalCall preview = whenModal("QPrintPreviewDialog", [&](QWidget *dialog) {
        previewTitle = dialog->windowTitle();
        // The dialog was picked by its class name, and a QPrintPreviewDialog is a QDialog, so the
        // static cast holds.
        static_cast<QDialog *>(dialog)->reject();
    });
    QTest::keyClick(window->accountTable(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(preview.done());
    QCOMPARE(previewTitle, QStringLiteral("4營業收入 明細"));
    QCOMPARE(window->reportSubtitle(), QStringLiteral("查詢期間 2024/03"));

    // The amount of a month on hover.
    QChartView *chart = window->monthsChart();
    // Moves as the window system delivers them (QTest's move only sets the
    // cursor on some platforms): from outside the bar onto it.
    for (const QPoint &pos : {QPoint(1, 1), barCentre(chart, 11)}) {
        // Both positions name the same spot, and no button is down, so this counts as hovering and
        // not as a drag. Bar 11 is the month queried, whose text is expected below.
        QMouseEvent move(QEvent::MouseMove, pos, chart->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart->viewport(), &move);
    }
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("<qt>2024/03: 1,234,560.39</qt>"));
    // The tip's label is a top-level widget of its own, and cleanup accepts none. So it is hidden
    // here and the test waits until the label is gone altogether, not merely invisible.
    QToolTip::hideText();
    auto tipShown = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.cbegin(), windows.cend(),
                           [](const QWidget *widget) { return widget->inherits("QTipLabel"); });
    };
    QTRY_VERIFY(!tipShown());

    // Read out as the main window's grid and charts are.
    auto reader = [](QObject *object, QAccessible::Text kind) {
        // An object without an accessible interface gives an empty string, so the comparison fails
        // and nothing is called on null.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? accessible->text(kind) : QString();
    };
    QCOMPARE(reader(window->accountTable(), QAccessible::Name), QStringLiteral("各科目金額"));
    QCOMPARE(reader(window->accountTable(), QAccessible::Description),
             QStringLiteral("4營業收入 2024/03：2 個科目，合計 1,234,560.39"));
    QCOMPARE(reader(window->monthsChart(), QAccessible::Name), QStringLiteral("近十二個月"));
    const QStringList months = reader(window->monthsChart(), QAccessible::Description).split(QLatin1Char('\n'));
    QCOMPARE(months.size(), 12);
    QCOMPARE(months.first(), QStringLiteral("2023/04: 0.00 (0.0%)"));
    QCOMPARE(months.at(11), QStringLiteral("2024/03: 1,234,560.39 (100.0%)"));
}

void TestClassDetailWindow::keyboardLeavesTheTableForTheChart()
{
    auto window = openDirectly(QStringLiteral("5"), QStringLiteral("營業成本"), QStringLiteral("2024/03"));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTableView *table = window->accountTable();
    QChartView *chart = window->monthsChart();
    QCOMPARE(QApplication::focusWidget(), table);
    // Lets events still pending from the activation run before the accessible focus is read.
    QCoreApplication::processEvents();

    // A reader is on the first account's cell, not on the table.
    auto readerFocus = [&window] {
        // Goes down from the window to the innermost focused element. The last condition ends the
        // loop at an element that names itself as its focus; without it the loop would not come to
        // an end.
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(window.get())->focusChild();
        while (focus && focus->focusChild() && focus->focusChild() != focus)
            focus = focus->focusChild();
        return focus ? focus->text(QAccessible::Name) : QString();
    };
    QCOMPARE(readerFocus(), QStringLiteral("5101"));
    // Tab moves between cells, as in the main window's grid.
    QTest::keyClick(table, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table);
    QCOMPARE(table->currentIndex(), table->model()->index(0, 1));
    QCOMPARE(readerFocus(), QStringLiteral("-300.50"));

    // The moves form a chain: each begins where the one before it ended, and the last leads back
    // to the table. In the table plain Tab goes to the next cell, so leaving it takes Ctrl; from
    // the chart Tab and Shift+Tab do without.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget *from;
        QWidget *to;
    } moves[] = {
        {Qt::Key_Tab, Qt::ControlModifier, table, chart},
        {Qt::Key_Backtab, Qt::ShiftModifier, chart, table},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, table, chart},
        {Qt::Key_Tab, Qt::NoModifier, chart, table},
    };
    for (const auto &move : moves) {
        QCOMPARE(QApplication::focusWidget(), move.from);
        QTest::keyClick(move.from, move.key, move.modifiers);
        QCOMPARE(QApplication::focusWidget(), move.to);
        if (move.to == chart) {
            // The chart reads its twelve months with their amounts.
            QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(chart);
            QVERIFY(reading->state().focused);
            QCOMPARE(reading->text(QAccessible::Name), QStringLiteral("近十二個月"));
            const QStringList months = reading->text(QAccessible::Description).split(QLatin1Char('\n'));
            QCOMPARE(months.size(), 12);
            // Checked up to the bracket: month and amount matter here, not the share behind them.
            QVERIFY2(months.last().startsWith(QStringLiteral("2024/03: -250.50 (")), qPrintable(months.last()));
        }
    }
    // Back where it left, on the second cell.
    QCOMPARE(table->currentIndex(), table->model()->index(0, 1));
}

void TestClassDetailWindow::sizedToItsRows_data()
{
    QTest::addColumn<int>("accounts");
    QTest::newRow("two accounts") << 2;
    QTest::newRow("forty accounts") << 40;
    QTest::newRow("four hundred accounts") << 400;
}

void TestClassDetailWindow::sizedToItsRows()
{
    QFETCH(int, accounts);
    QString inserts;
    // The number given counts table rows, the total's included. With nothing added there are two,
    // one account of class 6 and the total, so forty rows take 38 inserts. The ids from 100 and
    // the accounts from 6200 up differ from one insert to the next, which gives each insert a row
    // of its own.
    for (int i = 0; i < accounts - 2; ++i)
        inserts += QStringLiteral("INSERT INTO ACC_MAST VALUES (%1, '2024/03/05', '6%2', %3);")
                       .arg(100 + i)
                       .arg(200 + i)
                       .arg(i + 1);
    if (!inserts.isEmpty())
        QVERIFY(m_window->ledger.run(inserts));
    auto window = openDirectly(QStringLiteral("6"), QStringLiteral("營業費用"), QStringLiteral("2024/03"));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTableView *table = window->accountTable();
    QCOMPARE(table->model()->rowCount(), accounts);
    if (qEnvironmentVariableIsSet("VELMORA_GRAB_DIR"))
        window->grab().save(qEnvironmentVariable("VELMORA_GRAB_DIR") + QStringLiteral("/detail-%1.png").arg(accounts));

    // Rows as high as the main grid's, columns as wide as their contents:
    // the table ends where its last column does.
    // (The main grid squeezes its rows to keep five in view where the font
    // is tall, as Wine's stand-ins are; the detail table scrolls instead,
    // so its rows are as high as the main grid's unsqueezed.)
    Tzebdbgrid unsqueezed;
    unsqueezed.setFont(m_window->form->zebdbgrid1->font());
    QCOMPARE(table->rowHeight(0), unsqueezed.verticalHeader()->defaultSectionSize());
    QVERIFY(table->rowHeight(0) >= m_window->form->zebdbgrid1->rowHeight(0));
    QHeaderView *titles = table->horizontalHeader();
    for (int column = 0; column < titles->count(); ++column) {
        // The width is noted first because the next call overwrites it; if it stays the same, the
        // column already fitted its contents.
        const int shown = titles->sectionSize(column);
        table->resizeColumnToContents(column);
        QCOMPARE(shown, titles->sectionSize(column));
    }
    // Looks for free space on the right only. Columns wider than the viewport make the difference
    // negative and pass here, but then the scroll bar checked below would show.
    QVERIFY2(
        table->viewport()->width() - titles->length() < 2,
        qPrintable(
            QStringLiteral("%1 pixels right of the last column").arg(table->viewport()->width() - titles->length())));
    QVERIFY(!table->horizontalScrollBar()->isVisible());

    // The window grows with its rows, up to most of the screen; then the
    // rows scroll. Below the last row there is room only where the chart
    // needs it.
    const int rows = table->verticalHeader()->length();
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY(window->frameGeometry().height() <= screen.height());
    const bool scrolls = table->verticalScrollBar()->isVisible();
    // Checked both ways: no scroll bar while the rows fit, and one as soon as they do not.
    QCOMPARE(scrolls, rows > table->viewport()->height());
    if (!scrolls)
        QVERIFY2(table->viewport()->height() - rows < 300,
                 qPrintable(QStringLiteral("%1 pixels below the last row").arg(table->viewport()->height() - rows)));
    // Scrolling is accepted only in a window that takes at least half of the screen's height.
    if (scrolls)
        QVERIFY(window->height() >= screen.height() / 2);
}

void TestClassDetailWindow::textsFitAtTheScreensScale()
{
    // The widest amounts an accountant will see in one month.
    QVERIFY(m_window->ledger.run(
        QStringLiteral("INSERT INTO ACC_MAST VALUES (20, '2024/03/20', '4103-01', 987654321.99);"
                       "INSERT INTO ACC_MAST VALUES (21, '2024/02/20', '4103-01', -987654321.99);")));
    // The positive amount shows in the table and in March's bar, the negative one in February's
    // bar alone, so the value axis has to label large numbers of both signs.
    auto window = openDirectly(QStringLiteral("4"), QStringLiteral("營業收入"), QStringLiteral("2024/03"));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The variable is set in every run, since main puts in 1.5 when it is missing. A screen that
    // adds a scale of its own would make this fail.
    QCOMPARE(window->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    if (qEnvironmentVariableIsSet("VELMORA_GRAB_DIR"))
        window->grab().save(qEnvironmentVariable("VELMORA_GRAB_DIR") + QStringLiteral("/detail.png"));

    // Gathers what does not fit instead of stopping at the first find, so that one run names each
    // text that is cut.
    QStringList cut;
    QTableView *table = window->accountTable();
    QHeaderView *header = table->horizontalHeader();
    const int headerMargin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Qt's item delegate keeps the style's focus margin plus one pixel free on each side of a
    // text, so a column needs the text's width and twice this margin.
    const int cellMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        const QString title = table->model()->headerData(column, Qt::Horizontal).toString();
        if (header->sectionSize(column) < QFontMetrics(header->font()).horizontalAdvance(title) + 2 * headerMargin)
            cut << title;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QString text = table->model()->index(row, column).data().toString();
            if (table->columnWidth(column) < QFontMetrics(table->font()).horizontalAdvance(text) + 2 * cellMargin
                || table->rowHeight(row) < QFontMetrics(table->font()).height())
                cut << text;
        }
    }
    // Every row in view: the table is as tall as the accounts of a month.
    const int lastRow = table->model()->rowCount() - 1;
    // The position counts from the top of the viewport, so a bottom edge beyond its height means
    // that the last row is at least partly hidden.
    if (table->rowViewportPosition(lastRow) + table->rowHeight(lastRow) > table->viewport()->height())
        cut << QStringLiteral("the last row");
    QLabel *label = window->periodLabel();
    if (label->contentsRect().width() < QFontMetrics(label->font()).horizontalAdvance(label->text()))
        cut << label->text();
    // The table is no wider than its window.
    if (table->horizontalScrollBar()->isVisible())
        cut << QStringLiteral("the table's width");
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    // Qt has labelsTruncated from 6.2 on; in builds with an older Qt the axes go unchecked.
    for (QAbstractAxis *axis : window->monthsChart()->chart()->axes())
        if (axis->labelsTruncated())
            cut << QStringLiteral("a label of the chart's axes");
#endif
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

    // Drawn at the screen's resolution, not scaled up.
    const QImage image = window->monthsChart()->grab().toImage();
    // Odd sizes have to be rounded: 401 pixels at 1.5 are 601.5, which toSize makes 602.
    QCOMPARE(image.size(), (QSizeF(window->monthsChart()->size()) * window->devicePixelRatioF()).toSize());
}

void TestClassDetailWindow::failedQueryShowsNoOtherPeriod()
{
    // January 2026 sums in every class; February's class 7 overflows
    // NUMERIC(18,2), so its Query fails there.
    QVERIFY(m_window->ledger.run(
        QStringLiteral("INSERT INTO ACC_MAST VALUES (30, '2026/01/05', '4101', 100);"
                       "INSERT INTO ACC_MAST VALUES (31, '2026/01/05', '5101', 200);"
                       "INSERT INTO ACC_MAST VALUES (32, '2026/01/05', '6101', 300);"
                       "INSERT INTO ACC_MAST VALUES (33, '2026/01/05', '7101', 400);"
                       "INSERT INTO ACC_MAST VALUES (34, '2026/01/05', '8101', 500);"
                       "INSERT INTO ACC_MAST VALUES (35, '2026/02/05', '4101', 11);"
                       "INSERT INTO ACC_MAST VALUES (36, '2026/02/05', '5101', 22);"
                       "INSERT INTO ACC_MAST VALUES (37, '2026/02/05', '6101', 33);"
                       "INSERT INTO ACC_MAST VALUES (38, '2026/02/05', '7101', 90000000000000000.00);"
                       "INSERT INTO ACC_MAST VALUES (39, '2026/02/06', '7102', 90000000000000000.00);"
                       "INSERT INTO ACC_MAST VALUES (40, '2026/02/05', '8101', 55);")));
    TFormVelmora *form = m_window->form.get();
    auto gestures = form->findChild<ClassDetailGestures *>();
    QVERIFY(gestures);
    m_window->query(QStringLiteral("2026"), QStringLiteral("01"));
    // January must fill all five rows first; otherwise an amount left over from it could not be
    // noticed below.
    QCOMPARE(amountTexts(form->CDS_TMP), QStringList({"100.00", "200.00", "300.00", "400.00", "500.00"}));

    {
        // One entry of 90,000,000,000,000,000.00 fits NUMERIC(18,2), which ends at
        // 92,233,720,368,547,758.07, but the sum of two does not. So the inserts succeed and the
        // error comes with class 7, the fourth of the five.
        MessageBoxCatcher boxes;
        m_window->query(QStringLiteral("2026"), QStringLiteral("02"));
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("overflow"), Qt::CaseInsensitive),
                 qPrintable(boxes.texts().first()));
    }
    // February's amounts where the Query reached, none after: no row reads
    // January's.
    QCOMPARE(amountTexts(form->CDS_TMP), QStringList({"11.00", "22.00", "33.00", "", ""}));
    QCOMPARE(form->CDS_TMP->index(3, 2).data().toString(), QString());
    // The period is February's although its query failed: the three amounts on screen belong to
    // it, and a detail opened from them has to ask for the same month.
    QCOMPARE(form->lastQueryPeriod(), QStringLiteral("2026/02"));
    // The charts show the same three.
    auto bars = qobject_cast<QBarSeries *>(form->Chart1->chart()->series().value(0));
    QVector<double> barValues;
    for (int i = 0; i < bars->barSets().first()->count(); ++i)
        barValues << bars->barSets().first()->at(i);
    // A row without an amount makes no point at all; a bar of 0 would claim a sum that is not
    // known.
    QCOMPARE(barValues, (QVector<double>{11, 22, 33}));
    QCOMPARE(qobject_cast<QPieSeries *>(form->Chart2->chart()->series().value(0))->count(), 3);

    // Class 7 has no amount of February's: its detail does not open, for
    // January or any period.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->zebdbgrid1->setFocus();
    form->zebdbgrid1->setCurrentIndex(form->CDS_TMP->index(3, 1));
    QCOMPARE(form->CDS_TMP->recNo(), 3);
    // The action depends on the current row and not just on the query: it is off here on row 3 and
    // on again below on row 2.
    QVERIFY(!gestures->gridAction()->isEnabled());
    {
        Seen seen;
        watchDetail(&seen, 300);
        // What every gesture calls: the grid's entry, a bar, a slice.
        gestures->openRow(3);
        QTest::qWait(400);
        QVERIFY(!seen.shown);
    }

    // Class 6 got February's amount: its detail opens for February.
    form->zebdbgrid1->setCurrentIndex(form->CDS_TMP->index(2, 1));
    QVERIFY(gestures->gridAction()->isEnabled());
    Seen seen;
    watchDetail(&seen);
    QTest::keyClick(form->zebdbgrid1, Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(seen.shown);
    // The last of the twelve periods. With a shorter list value() gives an empty string, and the
    // comparison fails without an index out of range.
    QCOMPARE(seen.periods.value(11), QStringLiteral("2026/02"));
    QCOMPARE(seen.rows, (QStringList{"6101|33.00|100.0", "合計|33.00|100.0"}));
}

void TestClassDetailWindow::amountsAreTheServersDigitForDigit()
{
    // Sums a double cannot hold to the cent: 2^53 + 1.01 + 0.02, and the
    // ends of NUMERIC(18,2).
    QVERIFY(m_window->ledger.run(
        QStringLiteral("INSERT INTO ACC_MAST VALUES (50, '2026/03/01', '4101', 9007199254740993.01);"
                       "INSERT INTO ACC_MAST VALUES (51, '2026/03/02', '4102', 0.02);"
                       "INSERT INTO ACC_MAST VALUES (52, '2026/03/01', '5101', 92233720368547758.07);"
                       "INSERT INTO ACC_MAST VALUES (53, '2026/03/01', '6101', -92233720368547758.08);")));
    // 9007199254740993.01 + 0.02 makes ...993.03. Doubles from 2^53 to 2^54 are 2 apart, so
    // passing through one would turn this sum into ...992 or ...994; comparing texts brings that
    // out.
    TFormVelmora *form = m_window->form.get();
    m_window->query(QStringLiteral("2026"), QStringLiteral("03"));

    // The grid.
    const QStringList shown = {"9,007,199,254,740,993.03", "92,233,720,368,547,758.07", "-92,233,720,368,547,758.08",
                               "0.00", "0.00"};
    for (int row = 0; row < shown.size(); ++row)
        QCOMPARE(form->CDS_TMP->index(row, 2).data().toString(), shown.at(row));

    // Its copy.
    const QStringList copied = GridClipboard::text(form->zebdbgrid1).split(QLatin1Char('\n'));
    // Leaves out the line of titles and the two classes without entries. Copied amounts have no
    // thousands separators, unlike those on screen.
    QCOMPARE(copied.mid(1, 3), (QStringList{"4\t營業收入\t9007199254740993.03", "5\t營業成本\t92233720368547758.07",
                                            "6\t營業費用\t-92233720368547758.08"}));

    // The printout.
    ReportPrinter printer(form->zebdbgrid1, form->Chart1, form->Chart2);
    TextRecorder page;
    {
        // Paints the report on the recorder through the same `paint` call any painter can use; the
        // block ends the painter before the texts are read.
        QPainter painter(&page);
        printer.paint(&painter, QRectF(0, 0, page.width(), page.height()));
    }
    // Only the three large amounts are looked for, since "0.00" stands for two classes and would
    // tell little.
    for (const QString &amount : shown.mid(0, 3))
        QVERIFY2(page.texts().contains(amount), qPrintable(page.texts().join(QLatin1Char('|'))));

    // The detail window: each account and the total, on screen and copied.
    auto window = openDirectly(QStringLiteral("4"), QStringLiteral("營業收入"), QStringLiteral("2026/03"));
    QVERIFY(window);
    QCOMPARE(shownRows(window.get()), (QStringList{"4101|9,007,199,254,740,993.01|100.0", "4102|0.02|0.0",
                                                   "合計|9,007,199,254,740,993.03|100.0"}));
    // Amounts are compared as texts, shares as doubles: 0.02 of 9007199254740993.03 is about
    // 2.22e-16 per cent, shown as 0.0 but copied in full.
    compareCopiedAccounts(GridClipboard::text(window->accountTable()), {{"4101", "9007199254740993.01", 100},
                                                                        {"4102", "0.02", 2.2204460492503128e-16},
                                                                        {"合計", "9007199254740993.03", 100}});
}

void TestClassDetailWindow::accountsThatDifferNeverLookAlike_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("rows");
    // Rows as displayed, the total last. A byte that cannot be shown appears as \xFF, and a real
    // backslash is doubled, so the byte FF and the four characters \xFF stay apart. Trailing
    // blanks are spelled out where two accounts would look the same otherwise: "4A" and "4A" with
    // two blanks need it, while "4B" with one blank has no twin and is shown plain.
    QTest::addColumn<QStringList>("shown");

    // Bytes no character set shows, in a column of NONE: each its own.
    QTest::newRow("bytes that are not text")
        << "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8) CHARACTER SET NONE,"
           " R_AMOUNT NUMERIC(15,2));"
        << "INSERT INTO ACC_MAST VALUES ('2026/03/01', CAST(x'34FFFF' AS VARCHAR(8) CHARACTER SET NONE), 3);"
           "INSERT INTO ACC_MAST VALUES ('2026/03/01', CAST(x'34FEFE' AS VARCHAR(8) CHARACTER SET NONE), 2);"
           "INSERT INTO ACC_MAST VALUES ('2026/03/01', '4\\xFF', 1);"
        << QStringList{"4\\xFF\\xFF|3.00|50.0", "4\\xFE\\xFE|2.00|33.3", "4\\\\xFF|1.00|16.7", "合計|6.00|100.0"};
    // In OCTETS trailing blanks make another account.
    QTest::newRow("trailing blanks")
        << "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8) CHARACTER SET OCTETS,"
           " R_AMOUNT NUMERIC(15,2));"
        << "INSERT INTO ACC_MAST VALUES ('2026/03/01', '4A', 3);"
           "INSERT INTO ACC_MAST VALUES ('2026/03/01', '4A  ', 2);"
           "INSERT INTO ACC_MAST VALUES ('2026/03/01', '4B ', 1);"
        << QStringList{"4A|3.00|50.0", "4A\\x20\\x20|2.00|33.3", "4B|1.00|16.7", "合計|6.00|100.0"};
    // CHAR pads with blanks, which mean nothing there.
    QTest::newRow("padding of CHAR")
        << "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO CHAR(8), R_AMOUNT NUMERIC(15,2));"
        << "INSERT INTO ACC_MAST VALUES ('2026/03/01', '4A', 3);"
           "INSERT INTO ACC_MAST VALUES ('2026/03/01', '4B  ', 2);"
        << QStringList{"4A|3.00|60.0", "4B|2.00|40.0", "合計|5.00|100.0"};
    // An account whose entries have no amount has none to show, not 0.
    QTest::newRow("all amounts NULL") << QString::fromLatin1(TestLedger::DefaultSchema)
                                      << "INSERT INTO ACC_MAST VALUES (1, '2026/03/01', '4101', 5);"
                                         "INSERT INTO ACC_MAST VALUES (2, '2026/03/01', '4102', NULL);"
                                         "INSERT INTO ACC_MAST VALUES (3, '2026/03/02', '4102', NULL);"
                                      << QStringList{"4101|5.00|100.0", "4102||", "合計|5.00|100.0"};
}

void TestClassDetailWindow::accountsThatDifferNeverLookAlike()
{
    QFETCH(QString, schema);
    QFETCH(QString, rows);
    QFETCH(QStringList, shown);
    // A ledger beside the one from init, because each data row brings its own table definition.
    TestLedger ledger;
    QVERIFY2(ledger.create(schema), qPrintable(ledger.lastOutput()));
    QVERIFY2(ledger.run(rows), qPrintable(ledger.lastOutput()));
    ledger.writeConfig();
    // The connection is still bound to init's ledger; closing it makes the next query connect
    // again, with the configuration just written.
    m_window->module->SQLConnection1->close();

    // Through the client API and through Qt's driver alike.
    for (bool driverOnly : {false, true}) {
        ClassDetailQuery query(QStringLiteral("DataModPub.SQLConnection1"));
        query.setDriverOnly(driverOnly);
        AccountBreakdown::Result accounts;
        // Stays empty: the window is built here for its table of accounts, and the months play no
        // part.
        QVector<TwelveMonths::Month> months;
        QString error;
        QVERIFY2(query.accounts(QStringLiteral("2026/03"), QStringLiteral("4"), &accounts, &error), qPrintable(error));
        ClassDetailWindow window(QStringLiteral("4"), QStringLiteral("營業收入"), QStringLiteral("2026/03"), accounts,
                                 months);
        const QStringList seen = shownRows(&window);
        if (driverOnly && QTest::currentDataTag() == QLatin1String("bytes that are not text")) {
            // Qt's driver hands the bytes over decoded, the unknown ones
            // as U+FFFD: told apart only through the client API.
            QCOMPARE(seen.size(), shown.size());
            // Skips the texts and the copy for this round, the second of two; the round through
            // the client API has compared both already.
            continue;
        }
        QCOMPARE(seen, shown);
        // The copy reads the same numbers.
        const QStringList copied = GridClipboard::text(window.accountTable()).split(QLatin1Char('\n'));
        for (int row = 0; row < shown.size(); ++row)
            QCOMPARE(copied.value(row + 1).section(QLatin1Char('\t'), 0, 0),
                     shown.at(row).section(QLatin1Char('|'), 0, 0));
    }
    // Closed before the local ledger is destroyed at the end of this function; m_window lives on
    // until cleanup and would otherwise keep a connection to it.
    m_window->module->SQLConnection1->close();
}

void TestClassDetailWindow::overflowingMonthIsMarked()
{
    // February's sum was too large for its type: no bar, a label that says
    // so; the other months are drawn as they are.
    QVector<TwelveMonths::Month> months;
    // The results are made by hand, so no sum has to overflow in a database. Each month starts
    // with 1.00 and the overflow flag, the last field, off.
    for (const QString &period : TwelveMonths::periods(QStringLiteral("2024/03")))
        months.append({period, QStringLiteral("1.00"), 1.0, false});
    // Index 10 is the month before the one queried. An overflowed month has no amount to give,
    // hence the empty text and the 0.0.
    months[10] = {QStringLiteral("2024/02"), QString(), 0.0, true};
    months[11] = {QStringLiteral("2024/03"), QStringLiteral("-92233720368547758.08"), -92233720368547758.08, false};
    AccountBreakdown::Result accounts;
    accounts.accounts.append({QStringLiteral("4101"), QStringLiteral("-92233720368547758.08"), -92233720368547758.08});
    accounts.totalText = accounts.accounts.first().amountText;
    accounts.total = accounts.accounts.first().amount;
    // The window has the main form as its parent but lives on the stack, so it must be destroyed
    // first; it is, as the form lasts until cleanup.
    ClassDetailWindow window(QStringLiteral("4"), QStringLiteral("營業收入"), QStringLiteral("2024/03"), accounts,
                             months, m_window->form.get());
    QChart *chart = window.monthsChart()->chart();
    auto axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->categories().size(), 12);
    QCOMPARE(axis->categories().at(10), QStringLiteral("2024/02 溢位"));
    QCOMPARE(axis->categories().at(9), QStringLiteral("2024/01"));
    QBarSet *bars = qobject_cast<QBarSeries *>(chart->series().value(0))->barSets().first();
    QCOMPARE(bars->count(), 12);
    // The overflowed month keeps its place in the set with a 0. Bars and categories are matched by
    // index, so leaving it out would put March's bar over February's label.
    QCOMPARE(bars->at(10), 0.0);
    QCOMPARE(bars->at(9), 1.0);
    QCOMPARE(bars->at(11), -92233720368547758.08);
    QVERIFY(window.monthsChart()->accessibleDescription().contains(QStringLiteral("2024/02 溢位")));
}

// Takes the place of QTEST_MAIN because something has to happen on both sides of the application's
// construction: the scale before it, the font after it.
int main(int argc, char *argv[])
{
    // At 150 % unless a run asks for another scale.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.5");
    // Qt reads the scale factor while the application starts up, so setting the variable after
    // this line would have no effect.
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        QFont font = QApplication::font();
        // A fixed size on this platform, so that the widths and heights the tests measure do not
        // hang on its default.
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    TestClassDetailWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classdetailwindow.moc"
