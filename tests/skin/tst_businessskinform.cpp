/*
 * Drives the real TFormVelmora window with mouse and keyboard events and checks its skinned frame,
 * caption buttons, system menu, dragging and closing, and its fallback when the skin is damaged.
 * Each test, and each data row, gets a fresh shown form from init() and gives it back in
 * cleanup(). Ways to do the same thing are stored as Action functions in the data tables, so one
 * test body covers them. Drags can end in two ways: the form moves itself, or on Windows the
 * system is asked to, and then the request is checked instead of the geometry.
 */
#include "businessskinform.h"
#include "compressedstoredskin.h"
#include "frmvelmora.h"
#include "modalrunner.h"
#include "showdlg.h"
#include "skincaptionbar.h"
#include "skindata.h"
#include "skintesting.h"
#include "testledger.h"

#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

using Action = std::function<void(TFormVelmora &)>;

void click(QWidget *widget)
{
    // Without a position Qt Test clicks the widget's centre.
    QTest::mouseClick(widget, Qt::LeftButton);
}

// The system's move or size command (SC_SIZE + WMSZ_* edge, SC_DRAGMOVE)
// that the press handed the drag to, or 0 where our own code carries it out.
int g_systemDrag = 0;

// Takes the command Qt's Windows platform posts for a move or resize by the
// system, before the system's loop starts: that loop follows the real
// pointer, not Qt Test's events, and would wait for a button that never
// comes up.
int takeSystemDrag(QWidget *window)
{
#ifdef Q_OS_WIN
    MSG message;
    // PM_REMOVE takes the command out of the queue, so later event processing cannot start the
    // system's loop with it. The filter leaves other messages where they are.
    if (PeekMessageW(&message, reinterpret_cast<HWND>(window->winId()), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
        return int(message.wParam);
#else
    Q_UNUSED(window)
#endif
    return 0;
}

// Presses at `from` in the window, drags by `delta` and lets go, with the
// events a real mouse sends to the widget under it. A drag handed to the
// system ends at the press (g_systemDrag says which).
void drag(QWidget *window, const QPoint &from, const QPoint &delta)
{
    // The deepest child under the point gets the events. childAt() returns null where only the
    // window itself lies, as on its frame, so the window stands in.
    QWidget *target = window->childAt(from);
    if (!target)
        target = window;
    const QPoint local = target->mapFrom(window, from);
    const QPoint global = target->mapToGlobal(local);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    // This has to come straight after the press, before events are processed again. It also resets
    // the value on each drag, so an earlier request is not mistaken for this one.
    g_systemDrag = takeSystemDrag(window);
    if (g_systemDrag)
        return;
    for (int step = 1; step <= 4; ++step) {
        // Steps are measured from the fixed starting point, so rounding does not add up: a delta
        // of 50 gives 13, 25, 38 and 50, and the last step lands exactly on the target.
        const QPoint now = global + delta * step / 4;
        // The local position is worked out anew at each step, because the target may have moved
        // with the window since the last one. The left button is passed as held, not as the cause
        // of the event, as in a real drag.
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(now), now, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(global + delta));
}

// How many pixels of exactly `color` the image has.
int pixelsOf(const QImage &image, const QColor &color)
{
    // rgb() leaves transparency out of the comparison. Blended pixels at the edges of smoothed
    // letters have other colours and do not count, so callers ask for a minimum, not an exact
    // number of text pixels.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == color.rgb();
    }
    return count;
}

// Windows' codes for the system's move and for its resize by each edge.
const int SystemSize = 0xf000;
const int SystemDragMove = 0xf012;
// Added to SystemSize these give the whole command: the right edge is 0xf000 + 2 = 0xf002. The
// codes 5 and 7 are the two corners that no test drags.
const int SizeLeft = 1, SizeRight = 2, SizeTop = 3, SizeTopLeft = 4, SizeBottom = 6, SizeBottomRight = 8;

// Qt's Windows platform lets the system carry out moves and resizes that
// start in our caption and edges (Qt's offscreen and X11 platforms here
// leave them to us).
bool systemMovesWindows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

// Draws the reference for an unskinned panel with the style in use, so comparisons hold whatever
// that style looks like. The frame is never shown; grab() renders it hidden.
QImage plainFrame(const QSize &size)
{
    QFrame frame;
    frame.setFrameShape(QFrame::Panel);
    frame.setFrameShadow(QFrame::Raised);
    frame.resize(size);
    return frame.grab().toImage();
}

QColor corner(QWidget *widget, bool bottomRight)
{
    // The last pixel is found by the image's size, not the widget's, since the two differ on a
    // scaled screen.
    const QImage image = widget->grab().toImage();
    return bottomRight ? image.pixelColor(image.width() - 1, image.height() - 1) : image.pixelColor(0, 0);
}

} // namespace

// A test column takes only types known to Qt's meta-object system, hence the declaration.
Q_DECLARE_METATYPE(Action)
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
Q_DECLARE_METATYPE(QMargins)
#endif

class TestBusinessSkinForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void skinnedFrame();
    void skinnedAndPlainControls();
    void maximizeAndRestore_data();
    void maximizeAndRestore();
    void minimize();
    void rollUpAndDown();
    void closeWays_data();
    void closeWays();
    void closeButtonEndsShowDlgWithZero();
    void captionColorFollowsActivation();
    void dragAndResize_data();
    void dragAndResize();
    void damagedSkinLeavesWorkingWindow();

private:
    std::unique_ptr<SkinWarnings> m_warnings;
    std::unique_ptr<TFormVelmora> m_form;
};

void TestBusinessSkinForm::init()
{
    // Collecting starts before the form exists, so warnings given while it loads its skin are
    // caught as well.
    m_warnings = std::make_unique<SkinWarnings>();
    m_form = std::make_unique<TFormVelmora>();
    // Leaves room for the drags to the left by 30 and upwards by 10, which end at (30, 40) and
    // (40, 30).
    m_form->move(60, 40);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestBusinessSkinForm::cleanup()
{
    // The form goes first, so that warnings from its destruction are still collected.
    m_form.reset();
    m_warnings.reset();
    // Hidden windows are in this list too, so a test that leaves one behind fails here and not in
    // a later test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestBusinessSkinForm::skinnedFrame()
{
    TFormVelmora &f = *m_form;
    QCOMPARE(m_warnings->messages(), QStringList());
    for (const char *name : {"bsBusinessSkinForm1", "bsSkinData1", "bsCompressedStoredSkin1"})
        QVERIFY2(f.findChild<QObject *>(QLatin1String(name)), name);
    QVERIFY(f.bsSkinData1->isValid());
    QVERIFY(f.bsBusinessSkinForm1->isSkinned());
    QVERIFY(f.windowFlags().testFlag(Qt::FramelessWindowHint));

    // The window is the client area plus the skin's frame and caption.
    SkinCaptionBar *caption = f.bsBusinessSkinForm1->captionBar();
    QVERIFY(caption->isVisible());
    QCOMPARE(caption->height(), f.bsSkinData1->pixmap(QStringLiteral("Caption")).height());
    QWidget *client = f.bsBusinessSkinForm1->clientArea();
    QCOMPARE(client->size(), QSize(791, 471));
    // The frame is 4 pixels wide on each side, which makes the window 799 wide. Caption and client
    // share the same left edge and width, with the client directly below the caption.
    QCOMPARE(f.size(), QSize(791 + 4 + 4, 471 + caption->height() + 4 + 4));
    QCOMPARE(client->geometry().topLeft(), QPoint(4, 4 + caption->height()));
    QCOMPARE(caption->geometry(), QRect(4, 4, 791, caption->height()));
    // The form's controls live in the client area, so the frame can change around them without
    // moving them inside it.
    QCOMPARE(f.bsSkinPanel1->parentWidget(), client);
}

void TestBusinessSkinForm::skinnedAndPlainControls()
{
    // The skinned controls' corners come from their skin images; the
    // unskinned middle panel is drawn like any plain raised panel.
    TFormVelmora &f = *m_form;
    const SkinData &skin = *f.bsSkinData1;
    const QImage panel = skin.pixmap(QStringLiteral("Panel")).toImage();
    const QImage edit = skin.pixmap(QStringLiteral("Edit")).toImage();
    const QImage button = skin.pixmap(QStringLiteral("Button")).toImage();
    for (QWidget *skinned : {static_cast<QWidget *>(f.bsSkinPanel1), static_cast<QWidget *>(f.bsSkinPanel3)}) {
        QCOMPARE(corner(skinned, false), panel.pixelColor(0, 0));
        QCOMPARE(corner(skinned, true), panel.pixelColor(panel.width() - 1, panel.height() - 1));
    }
    QCOMPARE(corner(f.bsSkinEdit1, false), edit.pixelColor(0, 0));
    QCOMPARE(corner(f.bsSkinButton1, false), button.pixelColor(0, 0));
    const QImage plain = plainFrame(f.bsSkinPanel2->size());
    // First makes sure the two looks differ at this pixel. If they were the same, the comparison
    // after it would prove nothing.
    QVERIFY(plain.pixelColor(plain.width() - 1, plain.height() - 1)
            != panel.pixelColor(panel.width() - 1, panel.height() - 1));
    QCOMPARE(corner(f.bsSkinPanel2, true), plain.pixelColor(plain.width() - 1, plain.height() - 1));
    QCOMPARE(f.bsSkinPanel2->styleSheet(), QString());
}

void TestBusinessSkinForm::maximizeAndRestore_data()
{
    QTest::addColumn<Action>("toggle");
    // Each action has to work in both directions, because the test runs it once to maximise and
    // once to restore.
    QTest::newRow("caption button") << Action(
        [](TFormVelmora &f) { click(f.bsBusinessSkinForm1->captionBar()->maximizeButton()); });
    QTest::newRow("caption double-click") << Action([](TFormVelmora &f) {
        QTest::mouseDClick(f.bsBusinessSkinForm1->captionBar(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    });
    QTest::newRow("system menu") << Action([](TFormVelmora &f) {
        click(f.bsBusinessSkinForm1->captionBar()->systemMenuButton());
        QMenu *menu = f.bsBusinessSkinForm1->systemMenu();
        QTRY_VERIFY(menu->isVisible());
        // Maximise while normal, Restore while maximised: the one enabled.
        const QList<QAction *> actions = menu->actions();
        // Restore is the menu's first entry and Maximise its third; the test depends on that
        // order.
        QAction *wanted = f.isMaximized() ? actions.at(0) : actions.at(2);
        QVERIFY(wanted->isEnabled());
        QVERIFY(!(f.isMaximized() ? actions.at(2) : actions.at(0))->isEnabled());
        // An action is no widget of its own, so the click goes to the menu at the place where the
        // action is drawn.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(wanted).center());
    });
}

void TestBusinessSkinForm::maximizeAndRestore()
{
    QFETCH(Action, toggle);
    TFormVelmora &f = *m_form;
    // A size other than the starting 791 x 471 shows that restoring brings back the last normal
    // size and not the initial one.
    f.bsBusinessSkinForm1->resizeClient(QSize(500, 420));
    QTRY_COMPARE(f.bsBusinessSkinForm1->clientArea()->size(), QSize(500, 420));
    // Taken after the wait above, so that it holds the settled geometry.
    const QRect normal = f.geometry();
    SkinCaptionButton *button = f.bsBusinessSkinForm1->captionBar()->maximizeButton();

    toggle(f);
    QTRY_VERIFY(f.isMaximized());
    QTRY_COMPARE(f.geometry(), f.screen()->availableGeometry());
    // The button shows what the next click will do, not the present state.
    QCOMPARE(button->glyph(), SkinCaptionButton::Restore);
    // The top panel has to stretch with the client area.
    QCOMPARE(f.bsSkinPanel1->width(), f.bsBusinessSkinForm1->clientArea()->width());

    toggle(f);
    QTRY_VERIFY(!f.isMaximized());
    QTRY_COMPARE(f.geometry(), normal);
    QCOMPARE(button->glyph(), SkinCaptionButton::Maximize);
    QCOMPARE(f.bsBusinessSkinForm1->clientArea()->size(), QSize(500, 420));
}

void TestBusinessSkinForm::minimize()
{
    TFormVelmora &f = *m_form;
    const QRect normal = f.geometry();
    click(f.bsBusinessSkinForm1->captionBar()->minimizeButton());
    QTRY_VERIFY(f.isMinimized());
    // From the task bar it comes back as it was.
    f.showNormal();
    QTRY_VERIFY(!f.isMinimized());
    QCOMPARE(f.geometry(), normal);
}

void TestBusinessSkinForm::rollUpAndDown()
{
    TFormVelmora &f = *m_form;
    BusinessSkinForm &skin = *f.bsBusinessSkinForm1;
    SkinCaptionButton *button = skin.captionBar()->rollUpButton();
    const QRect normal = f.geometry();

    click(button);
    QVERIFY(skin.isRolledUp());
    QVERIFY(!skin.clientArea()->isVisible());
    // What stays is the caption and the frame's 4 pixels above and below it, hence the 8. Width
    // and position do not change.
    QTRY_COMPARE(f.geometry(), QRect(normal.topLeft(), QSize(normal.width(), skin.captionBar()->height() + 8)));
    QCOMPARE(button->glyph(), SkinCaptionButton::RollDown);
    // Rolled up, the window still resizes sideways only.
    drag(&f, QPoint(f.width() - 1, f.height() / 2), QPoint(30, 0));
    int widened = 30;
    // Where the system takes over, the drag stops at the press and nothing gets wider, so the
    // later sizes are checked with 0 in place of 30.
    if (systemMovesWindows()) {
        QCOMPARE(g_systemDrag, SystemSize + SizeRight);
        widened = 0;
    }
    QCOMPARE(f.size(), QSize(normal.width() + widened, skin.captionBar()->height() + 8));

    click(button);
    QVERIFY(!skin.isRolledUp());
    QVERIFY(skin.clientArea()->isVisible());
    QTRY_COMPARE(f.height(), normal.height());
    // Width gained while rolled up must reach the client area once it is back: 791 + 30 = 821
    // where the form resizes itself, with the height still 471.
    QCOMPARE(skin.clientArea()->size(), QSize(791 + widened, 471));
    QCOMPARE(button->glyph(), SkinCaptionButton::RollUp);
    QVERIFY(f.bsSkinEdit1->isVisible());
}

void TestBusinessSkinForm::closeWays_data()
{
    QTest::addColumn<Action>("close");
    QTest::newRow("close button") << Action(
        [](TFormVelmora &f) { click(f.bsBusinessSkinForm1->captionBar()->closeButton()); });
    QTest::newRow("system menu Close") << Action([](TFormVelmora &f) {
        click(f.bsBusinessSkinForm1->captionBar()->systemMenuButton());
        QMenu *menu = f.bsBusinessSkinForm1->systemMenu();
        QTRY_VERIFY(menu->isVisible());
        QAction *close = menu->actions().last();
        // Checking the text guards the use of last(): an entry added after Close would otherwise
        // be clicked in its place.
        QCOMPARE(close->text(), QStringLiteral("關閉(&C)"));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(close).center());
    });
    QTest::newRow("Alt+Space, then Close") << Action([](TFormVelmora &f) {
        // The key goes to the edit field, not to the window, so this also shows that a focused
        // control lets the shortcut through.
        QTest::keyClick(f.bsSkinEdit1, Qt::Key_Space, Qt::AltModifier);
        QMenu *menu = f.bsBusinessSkinForm1->systemMenu();
        QTRY_VERIFY(menu->isVisible());
        QAction *close = menu->actions().last();
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(close).center());
    });
    QTest::newRow("Alt+F4") << Action(
        [](TFormVelmora &f) { QTest::keyClick(f.bsSkinEdit1, Qt::Key_F4, Qt::AltModifier); });
    QTest::newRow("Escape") << Action([](TFormVelmora &f) { QTest::keyClick(f.bsSkinEdit1, Qt::Key_Escape); });
}

void TestBusinessSkinForm::closeWays()
{
    QFETCH(Action, close);
    TFormVelmora &f = *m_form;
    // init() has already shown the form; it is hidden so that exec() opens it itself, as a modal
    // dialog.
    f.hide();
    bool acted = false;
    // exec() blocks until the form closes, so the action is queued beforehand and runs inside its
    // event loop. With the form as context the timers die with it, and the five-second one cannot
    // fire into a later row.
    QTimer::singleShot(0, &f, [&] {
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.bsSkinEdit1->setFocus();
        close(f);
        // A failed check inside the lambda leaves only the lambda, not the test. The flag is set
        // last, so it stays false when the window never became active.
        acted = true;
    });
    // Whatever does not close the window ends it with a result of its own.
    QTimer::singleShot(5000, &f, [&] { f.done(42); });
    // Rejected is 0, so the fallback's 42 cannot pass for a proper close.
    QCOMPARE(f.exec(), int(QDialog::Rejected));
    QVERIFY(acted);
    QVERIFY(!f.isVisible());
}

void TestBusinessSkinForm::closeButtonEndsShowDlgWithZero()
{
    // showDialog() makes its own form; the one from init() is removed first, so no second window
    // of that class is around.
    m_form.reset();
    TestLedger nothing;
    nothing.useConfig();
    bool clicked = false;
    // Has to be set up before showDialog(), which does not return until the form is closed.
    const ModalCall closer = whenModal("TFormVelmora", [&](QWidget *window) {
        auto form = static_cast<TFormVelmora *>(window);
        // Set from the skin's state, so the last check fails both when the form never appeared and
        // when it appeared unskinned.
        clicked = form->bsBusinessSkinForm1->isSkinned();
        click(form->bsBusinessSkinForm1->captionBar()->closeButton());
    });
    QCOMPARE(Velmora::showDialog(), std::int32_t(0));
    QVERIFY(closer.done());
    QVERIFY(clicked);
}

void TestBusinessSkinForm::captionColorFollowsActivation()
{
    TFormVelmora &f = *m_form;
    SkinCaptionBar *caption = f.bsBusinessSkinForm1->captionBar();
    const QColor text = f.bsSkinData1->color(QStringLiteral("ButtonText"));
    const QColor shadow = f.bsSkinData1->color(QStringLiteral("ButtonShadow"));
    // The caption's words, between the system menu button and the others.
    auto words = [&] {
        const QRect r(caption->systemMenuButton()->geometry().right() + 1, 2, 200, caption->height() - 4);
        return caption->grab().toImage().copy(r);
    };

    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(caption->textColor(), text);
    QVERIFY(pixelsOf(words(), text) > 40);
    // Checking that the other colour is absent catches a caption that paints its words twice or in
    // mixed colours.
    QCOMPARE(pixelsOf(words(), shadow), 0);

    QWidget other;
    other.setGeometry(900, 40, 100, 100);
    other.show();
    other.activateWindow();
    // The form turns inactive only when another window takes over, so the colour is read after
    // that has happened.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!f.isActiveWindow());
    QCOMPARE(caption->textColor(), shadow);
    QVERIFY(pixelsOf(words(), shadow) > 40);
    QCOMPARE(pixelsOf(words(), text), 0);

    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(pixelsOf(words(), text) > 40);
}

void TestBusinessSkinForm::dragAndResize_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("delta");
    // Says how far each edge moves, in the order left, top, right, bottom, with right and down
    // positive. A move shifts all four edges, a resize only those being dragged.
    QTest::addColumn<QMargins>("change");
    QTest::addColumn<int>("systemDrag");

    // `from` is relative to the window's size: negative counts from the far edge.
    QTest::newRow("caption moves") << QPoint(300, 12) << QPoint(40, 25) << QMargins(40, 25, 40, 25) << SystemDragMove;
    // The 9 pixels downwards must have no effect: an edge follows the pointer along its own axis
    // only. The bottom edge's row does the same with 7 pixels sideways.
    QTest::newRow("right edge") << QPoint(-2, 200) << QPoint(50, 9) << QMargins(0, 0, 50, 0) << SystemSize + SizeRight;
    QTest::newRow("bottom edge") << QPoint(300, -1) << QPoint(7, 40) << QMargins(0, 0, 0, 40)
                                 << SystemSize + SizeBottom;
    QTest::newRow("left edge") << QPoint(1, 200) << QPoint(-30, 0) << QMargins(-30, 0, 0, 0) << SystemSize + SizeLeft;
    QTest::newRow("top edge") << QPoint(300, 0) << QPoint(0, 20) << QMargins(0, 20, 0, 0) << SystemSize + SizeTop;
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(-20, -10) << QMargins(-20, -10, 0, 0)
                                     << SystemSize + SizeTopLeft;
    QTest::newRow("bottom-right corner") << QPoint(-1, -1) << QPoint(25, 15) << QMargins(0, 0, 25, 15)
                                         << SystemSize + SizeBottomRight;
    QTest::newRow("client does not move it") << QPoint(400, 200) << QPoint(30, 30) << QMargins() << 0;
}

void TestBusinessSkinForm::dragAndResize()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, delta);
    QFETCH(QMargins, change);
    QFETCH(int, systemDrag);
    TFormVelmora &f = *m_form;
    const QRect before = f.geometry();
    // In a window 799 wide, -2 becomes 797, which lies within the 4-pixel frame on the right.
    const QPoint at(from.x() < 0 ? f.width() + from.x() : from.x(), from.y() < 0 ? f.height() + from.y() : from.y());
    drag(&f, at, delta);
    if (systemMovesWindows()) {
        // The system is asked for the move or for the resize by the right
        // edges; the rest is the system's.
        QCOMPARE(g_systemDrag, systemDrag);
        if (systemDrag)
            return;
    }
    // A left or top edge changes position and size in opposite directions: -30 on the left puts
    // the window 30 further left and makes it 30 wider. For a move the terms cancel, as in 799 -
    // 40 + 40.
    const QRect expected(before.left() + change.left(), before.top() + change.top(),
                         before.width() - change.left() + change.right(),
                         before.height() - change.top() + change.bottom());
    QTRY_COMPARE(f.geometry(), expected);
    // Frame and caption keep their size, so the client area grows or shrinks by exactly as much as
    // the window.
    QCOMPARE(f.bsBusinessSkinForm1->clientArea()->size(), QSize(791, 471) + (expected.size() - before.size()));
}

void TestBusinessSkinForm::damagedSkinLeavesWorkingWindow()
{
    TFormVelmora &f = *m_form;
    SkinCopy damaged;
    // The content starts like a bitmap file, so the signature alone must not be enough for the
    // image to be accepted.
    QVERIFY(damaged.write(QStringLiteral("caption.bmp"), QByteArray("BM not an image")));
    f.bsCompressedStoredSkin1->setFolder(damaged.folder());

    // Checked without waiting: setting the folder has to reload the skin at once, and one damaged
    // file gives one warning.
    QCOMPARE(m_warnings->messages().size(), 1);
    QVERIFY(!f.bsBusinessSkinForm1->isSkinned());
    // The window system's frame again, no caption bar, the same client area.
    QVERIFY(!f.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt hides a window whose flags change, so the form has to be shown again, which may take a
    // moment.
    QTRY_VERIFY(f.isVisible());
    QVERIFY(!f.bsBusinessSkinForm1->captionBar()->isVisible());
    // size() leaves out the system's own frame, so the window is now exactly as large as its
    // client area.
    QCOMPARE(f.size(), QSize(791, 471));
    QCOMPARE(f.bsBusinessSkinForm1->clientArea()->geometry(), QRect(0, 0, 791, 471));
    // Plain controls, still in their fonts.
    const QImage plain = plainFrame(f.bsSkinPanel1->size());
    QCOMPARE(corner(f.bsSkinPanel1, true), plain.pixelColor(plain.width() - 1, plain.height() - 1));
    QCOMPARE(f.bsSkinEdit1->styleSheet(), QString());
    // The button's font is made smaller only where the system's stand-in
    // for it has a line taller than the plain button holds (under Wine
    // without Windows' fonts).
    const QFont buttonFont = SkinData::defaultFont(SkinData::Part::Button);
    QStyleOptionButton option;
    option.initFrom(f.bsSkinButton1);
    // Asks the style how much height a button of this size leaves for its text, which differs
    // between styles and platforms.
    const int line =
        f.bsSkinButton1->style()->subElementRect(QStyle::SE_PushButtonContents, &option, f.bsSkinButton1).height();
    if (QFontMetrics(buttonFont).height() <= line) {
        QCOMPARE(fontText(f.bsSkinButton1->font()), fontText(buttonFont));
    } else {
        QCOMPARE(f.bsSkinButton1->font().family(), buttonFont.family());
        // The family stays and only the size gives way, just enough for a line to fit.
        QVERIFY(f.bsSkinButton1->font().pixelSize() < buttonFont.pixelSize());
        QVERIFY(QFontMetrics(f.bsSkinButton1->font()).height() <= line);
    }

    // It still takes input and closes with the cancel result.
    f.hide();
    QTimer::singleShot(0, &f, [&] {
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Five digits are typed and four are kept, so the field's limit holds without the skin
        // too.
        QTest::keyClicks(f.bsSkinEdit1, QStringLiteral("20245"));
        QTest::keyClick(f.bsSkinEdit1, Qt::Key_Escape);
    });
    QTimer::singleShot(5000, &f, [&] { f.done(42); });
    QCOMPARE(f.exec(), int(QDialog::Rejected));
    QCOMPARE(f.bsSkinEdit1->text(), QStringLiteral("2024"));
    // Showing, typing and closing without a skin must not repeat the warning.
    QCOMPARE(m_warnings->messages().size(), 1);
}

QTEST_MAIN(TestBusinessSkinForm)
#include "tst_businessskinform.moc"
