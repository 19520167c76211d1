/*
 * Checks by reading pixels back from the screen that the grid paints its stripes, focus rectangle
 * and row indicator as its table and properties demand. Before each test a new window is built
 * with twelve records in its table; showWindow() then shows it and waits until the screen agrees
 * with a fresh rendering. The tests change the scroll position, focus, a property or the table's
 * state, wait again, and sample or count colours in the cells' rectangles. Only the scrolling test
 * looks at paint events instead, because the finished picture can't tell how much was repainted.
 */
#include "gridwindow.h"
#include "indicatorheader.h"
#include "memorytable.h"
#include "zebdbgrid.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The two colours must fall on either side of countInk's limit of 100. The stripe's lightness is
// (249 + 206) / 2, about 227, so it is no ink; the text's is (160 + 0) / 2 = 80, so it is.
const QColor Stripe(206, 249, 208);
const QColor StripeText(160, 0, 0);

// What the screen shows of a widget now, without painting it afresh
// (QWidget::grab would repaint and hide a missing update).
QImage onScreen(QWidget *widget)
{
    // The grab below is made from the top-level window's native id, so it needs the widget's place
    // within that window.
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), origin.x(), origin.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows what `widget` paints in its present state, i.e.
// every update asked for has reached the screen. Checks wait for this,
// not for a fixed time.
bool screenIsCurrent(QWidget *widget)
{
    // grab() renders the widget into a pixmap and leaves the screen as it is. Both sides are
    // brought to RGB32 because images of different formats would not compare as plain pixels.
    return onScreen(widget) == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts exact matches only, so the blended edges of smoothed glyphs are left out; callers ask for
// more than zero or for none, not for a certain number. The rectangle must lie inside the image.
// QRect's bottom() and right() are the last pixels inside it, hence the <= in the loops.
int countColor(const QImage &image, const QRect &rect, const QColor &color)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += QColor(image.pixel(x, y)) == color;
    return count;
}

// Dark pixels: text or marks.
int countInk(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += QColor(image.pixel(x, y)).lightness() < 100;
    return count;
}

// The style may shade the highlight a little.
bool isNear(const QColor &a, const QColor &b)
{
    // The differences of the three channels are added up: (206, 249, 208) against (210, 240, 210)
    // gives 4 + 9 + 2 = 15, which is near; 24 is not.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 24;
}

// A spot of a text cell's background, clear of the text and of the focus
// rectangle.
QColor backgroundOf(const QImage &image, const QRect &cell)
{
    return QColor(image.pixel(cell.right() - 3, cell.top() + 2));
}

} // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around every data row, so no
// row sees what another did to the table or the grid.
class TestZebdbgrid : public QObject, private GridWindow
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stripesBelongToScreenRows_data();
    void stripesBelongToScreenRows();
    void scrollRepaintsWholeGrid();
    void selectedCell_data();
    void selectedCell();
    void settingAPropertyRepaints_data();
    void settingAPropertyRepaints();
    void withoutData_data();
    void withoutData();
    void indicatorFollowsCursorAndState();

private:
    // The rectangle is in viewport coordinates, as are the images onScreen() takes of the
    // viewport. It moves when the grid scrolls, so ask for it after scrolling and only for records
    // in view.
    QRect cell(int row, int column) const { return m_grid->visualRect(m_table->index(row, column)); }
    void showWindow();
};

void TestZebdbgrid::init()
{
    createGridWindow();
    m_grid->setZebra(true);
    m_grid->setZebraColor(Stripe);
    m_grid->setZebraFontColor(StripeText);

    for (int i = 0; i < 12; ++i) {
        m_table->append();
        m_table->setFieldValue(0, QString(QChar('A' + i)));
        m_table->setFieldValue(1, QStringLiteral("營業費用"));
        m_table->setFieldValue(2, 100.0 * i);
        m_table->post();
    }
    // Tests count on starting at the first record, at the top of the table.
    m_table->first();
    m_grid->setModel(m_table);
    // Room for about six rows, so that there is something to scroll.
    m_grid->setFixedSize(300, m_grid->horizontalHeader()->sizeHint().height()
                                  + 6 * m_grid->verticalHeader()->defaultSectionSize() + 4);
}

void TestZebdbgrid::cleanup()
{
    // The window has to go before the check below, which catches a top-level widget left behind by
    // a test; such a widget could cover the next window or take its activation.
    m_window.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestZebdbgrid::showWindow()
{
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The header paints on a viewport of its own, so it is waited for separately.
    QTRY_VERIFY(screenIsCurrent(m_grid->viewport()));
    QTRY_VERIFY(screenIsCurrent(m_grid->verticalHeader()->viewport()));
}

// The odd offsets are the telling ones: record 1 is striped at offset 0 but plain at offset 1,
// where it is the top screen row. Stripes tied to records would pass the first case and fail the
// others.
void TestZebdbgrid::stripesBelongToScreenRows_data()
{
    QTest::addColumn<int>("scroll");
    QTest::newRow("top of the table") << 0;
    QTest::newRow("scrolled by one row") << 1;
    QTest::newRow("scrolled by three rows") << 3;
}

void TestZebdbgrid::stripesBelongToScreenRows()
{
    QFETCH(int, scroll);
    showWindow();
    m_grid->verticalScrollBar()->setValue(scroll);
    QTRY_VERIFY(screenIsCurrent(m_grid->viewport()));
    // The scroll bar counts rows, not pixels; the record numbers below depend on that.
    QCOMPARE(m_grid->rowAt(0), scroll);

    const QImage image = onScreen(m_grid->viewport());
    const QColor base = m_grid->palette().color(QPalette::Base);
    for (int screenRow = 0; screenRow < 4; ++screenRow) {
        // Scrolled by three, screen row 0 shows record 3 and is plain, while screen row 1 shows
        // record 4 and is striped.
        const int record = scroll + screenRow;
        const bool striped = screenRow % 2 == 1;
        const QRect name = cell(record, 1);
        QCOMPARE(backgroundOf(image, name), striped ? Stripe : base);
        // The stripe's text colour goes with the stripe.
        const int stripeInk = countColor(image, name, StripeText);
        QVERIFY2(striped ? stripeInk > 0 : stripeInk == 0, qPrintable(QStringLiteral("record %1").arg(record)));
        QVERIFY(countInk(image, name) > 0);
    }
}

void TestZebdbgrid::scrollRepaintsWholeGrid()
{
    showWindow();
    // Moving the painted rows would carry the stripes along with the
    // records; every screen row must be painted afresh.
    QVector<QRect> painted;
    struct PaintSpy : QObject
    {
        QVector<QRect> *painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *painted << static_cast<QPaintEvent *>(event)->region().boundingRect();
            // Returning false lets the event go on to the viewport, which still has to paint.
            return false;
        }
    } spy;
    spy.painted = &painted;
    m_grid->viewport()->installEventFilter(&spy);
    m_grid->verticalScrollBar()->setValue(1);
    QTRY_VERIFY(!painted.isEmpty());
    // The region's bounding rectangle is the whole viewport only if nothing was moved by copying
    // pixels.
    QCOMPARE(painted.last(), m_grid->viewport()->rect());

    // Without stripes the plain grid's scrolling is good enough.
    m_grid->setZebra(false);
    QTRY_VERIFY(screenIsCurrent(m_grid->viewport()));
    // Switching the stripes off repaints the grid as well. Those events must be over and forgotten
    // before the next scroll is measured.
    painted.clear();
    m_grid->verticalScrollBar()->setValue(2);
    QTRY_VERIFY(!painted.isEmpty());
    QVERIFY(painted.last().height() < m_grid->viewport()->height());
}

void TestZebdbgrid::selectedCell_data()
{
    QTest::addColumn<bool>("zebra");
    QTest::newRow("striping on") << true;
    QTest::newRow("striping off") << false;
}

void TestZebdbgrid::selectedCell()
{
    QFETCH(bool, zebra);
    m_grid->setZebra(zebra);
    showWindow();
    m_grid->setFocus();
    // The second record, a striped row.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell(1, 1).center());
    QCOMPARE(m_grid->currentIndex(), m_table->index(1, 1));
    QVERIFY(m_grid->hasFocus());

    const QRect selected = cell(1, 1);
    const QRect topEdge(selected.left(), selected.top(), selected.width(), 1);
    const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
    if (!zebra) {
        // Each try takes a new picture, as the highlight may arrive some time after the click.
        QTRY_VERIFY2(isNear(backgroundOf(onScreen(m_grid->viewport()), selected), highlight),
                     qPrintable(backgroundOf(onScreen(m_grid->viewport()), selected).name()));
        return;
    }
    // Once the focus rectangle is on the screen, the cell is painted.
    QTRY_VERIFY(countColor(onScreen(m_grid->viewport()), topEdge, StripeText) > 0);
    QImage image = onScreen(m_grid->viewport());
    QCOMPARE(backgroundOf(image, selected), Stripe);
    // Only a focus rectangle marks the cell, and only while the grid has
    // the focus of the active window.
    QVERIFY(countColor(image, topEdge, StripeText) > 0);
    // Shrinking the bottom by the height less one leaves a single line of pixels, like topEdge.
    // The neighbour's must be free of the colour: the rectangle surrounds one cell, not the row.
    QCOMPARE(countColor(image, cell(1, 0).adjusted(0, 0, 0, -cell(1, 0).height() + 1), StripeText), 0);

    m_other->setFocus();
    QTRY_VERIFY(!m_grid->showsFocusRect());
    QTRY_VERIFY(screenIsCurrent(m_grid->viewport()));
    image = onScreen(m_grid->viewport());
    QCOMPARE(countColor(image, topEdge, StripeText), 0);
    QCOMPARE(backgroundOf(image, selected), Stripe);

    // The grid takes the focus back within its window, so what follows tests the loss of the
    // active window alone.
    m_grid->setFocus();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QTRY_VERIFY(screenIsCurrent(m_grid->viewport()));
    QVERIFY(!m_window->isActiveWindow());
    image = onScreen(m_grid->viewport());
    QCOMPARE(countColor(image, topEdge, StripeText), 0);
}

void TestZebdbgrid::settingAPropertyRepaints_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // QtTest calls the data function before init(), when there is no grid to ask, so the
    // application's palette stands in for the grid's.
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor plainText = QApplication::palette().color(QPalette::Text);
    QTest::newRow("ZebraColor") << QByteArray("ZebraColor") << QVariant(QColor(255, 255, 0)) << QColor(255, 255, 0)
                                << StripeText;
    QTest::newRow("ZebraFontColor") << QByteArray("ZebraFontColor") << QVariant(QColor(0, 0, 255)) << Stripe
                                    << QColor(0, 0, 255);
    QTest::newRow("Zebra off") << QByteArray("Zebra") << QVariant(false) << base << plainText;
}

void TestZebdbgrid::settingAPropertyRepaints()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    showWindow();
    // setProperty() returns true only for a property the class declares, so a misspelt name fails
    // here instead of becoming a dynamic property.
    QVERIFY(m_grid->setProperty(property, value));
    QTRY_VERIFY(screenIsCurrent(m_grid->viewport()));
    const QImage image = onScreen(m_grid->viewport());
    // Record 1 is on a striped screen row. Each case changes one thing, and the other colour must
    // stay as init() set it.
    QCOMPARE(backgroundOf(image, cell(1, 1)), background);
    QVERIFY(countColor(image, cell(1, 1), text) > 0);
}

void TestZebdbgrid::withoutData_data()
{
    QTest::addColumn<bool>("tableDefinedNotOpen");
    QTest::newRow("no table") << false;
    QTest::newRow("table not open") << true;
}

void TestZebdbgrid::withoutData()
{
    QFETCH(bool, tableDefinedNotOpen);
    MemoryTable closed;
    closed.addFieldDef(QStringLiteral("ID"), MemoryTable::FieldType::String, 1);
    m_grid->setModel(tableDefinedNotOpen ? &closed : nullptr);
    showWindow();
    const QImage image = onScreen(m_grid->viewport());
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    const QColor base = m_grid->palette().color(QPalette::Base);
    // There are no cells to ask for rectangles, so the middle of each would-be row is computed:
    // with rows 20 pixels high, row 1 is sampled at y = 30. The stripes must go on where no record
    // is.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(QColor(image.pixel(40, row * rowHeight + rowHeight / 2)), row % 2 ? Stripe : base);
    QCOMPARE(countInk(image, image.rect()), 0);
    // `closed` ends with this function but the grid lives until cleanup(), so the grid lets go of
    // it first.
    m_grid->setModel(nullptr);
}

void TestZebdbgrid::indicatorFollowsCursorAndState()
{
    showWindow();
    QHeaderView *indicator = m_grid->verticalHeader();
    QVERIFY(qobject_cast<IndicatorHeader *>(indicator));
    QVERIFY(indicator->width() < 20);
    auto section = [&](int row) {
        return QRect(0, indicator->sectionViewportPosition(row), indicator->width(), indicator->sectionSize(row));
    };
    // A picture of one section alone, so that marks can be compared between states and, as the
    // rows are equally high, between rows.
    auto markOf = [&](int row) { return onScreen(indicator->viewport()).copy(section(row)); };
    auto inkOf = [&](int row) { return countInk(onScreen(indicator->viewport()), section(row)); };

    // The table's cursor decides the current row, and no row number shows.
    m_table->moveTo(3);
    QTRY_VERIFY(screenIsCurrent(indicator->viewport()));
    QCOMPARE(m_grid->currentIndex().row(), 3);
    QVERIFY(inkOf(3) > 0);
    for (int row : {0, 1, 2, 4})
        QCOMPARE(inkOf(row), 0);
    const QImage browsing = markOf(3);

    m_table->setFieldValue(1, QStringLiteral("營業成本"));
    QCOMPARE(m_table->state(), MemoryTable::State::Edit);
    QTRY_VERIFY(screenIsCurrent(indicator->viewport()));
    const QImage editing = markOf(3);
    QVERIFY(inkOf(3) > 0);
    QVERIFY(editing != browsing);

    m_table->insert();
    QTRY_VERIFY(screenIsCurrent(indicator->viewport()));
    // The new record takes the cursor's place at row 3 and the one being edited moves down to row
    // 4, which must not keep a mark.
    QCOMPARE(m_grid->currentIndex().row(), 3);
    const QImage inserting = markOf(3);
    QVERIFY(inkOf(3) > 0);
    QVERIFY(inserting != browsing);
    QVERIFY(inserting != editing);
    QCOMPARE(inkOf(4), 0);

    // The grid moves the table's cursor too.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell(1, 0).center());
    QCOMPARE(m_table->recNo(), 1);
    QTRY_VERIFY(screenIsCurrent(indicator->viewport()));
    QVERIFY(inkOf(1) > 0);
    // Leaving the inserted record ends its special mark: row 1 shows, pixel for pixel, what row 3
    // showed while browsing.
    QCOMPARE(markOf(1), browsing);
}

QTEST_MAIN(TestZebdbgrid)
#include "tst_zebdbgrid.moc"
