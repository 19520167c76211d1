/*
 * Replaces a dialog's window-system frame with a skinned one and does the work that frame would
 * have done. apply() runs at construction and whenever the skin signals a change; it sets
 * m_skinned, m_frame and the caption, which decoration(), edgesAt() and paintFrame() then read.
 * Buttons, menu items and shortcuts lead to the same slots. The dialog's own paint, mouse and
 * state events come in through eventFilter(), which draws the border, picks the cursor and starts
 * a resize at the edges.
 */
#include "businessskinform.h"

#include "skincaptionbar.h"
#include "skindata.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "mouseposition.h"
#include <qdrawutil.h>

namespace {

// How far from a corner along an edge the corner's diagonal resize reaches.
const int CornerGrip = 12;

// Expects at least one edge: an empty set would get the vertical cursor. Corners are tested before
// single sides, since a corner also contains a left or right edge.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

// The widgets and actions belong to the dialog's object tree, which deletes them; the skin is only
// borrowed and is read again at each skinned paint. apply() comes last because it uses the
// caption, the client area and the menu actions.
BusinessSkinForm::BusinessSkinForm(QDialog *form, SkinData *skin)
    : QObject(form)
    , m_form(form)
    , m_skin(skin)
{
    m_caption = new SkinCaptionBar(form);
    m_client = new QWidget(form);
    m_client->setObjectName(QStringLiteral("clientArea"));
    // Children would otherwise show the edge's resize cursor.
    m_client->setCursor(Qt::ArrowCursor);
    auto layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_client, 1);

    m_systemMenu = new QMenu(form);
    m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
    m_restoreAction = m_systemMenu->addAction(QStringLiteral("還原(&R)"), this, &BusinessSkinForm::toggleMaximized);
    m_minimizeAction = m_systemMenu->addAction(QStringLiteral("最小化(&N)"), this, &BusinessSkinForm::minimize);
    m_maximizeAction = m_systemMenu->addAction(QStringLiteral("最大化(&X)"), this, &BusinessSkinForm::toggleMaximized);
    m_rollUpAction = m_systemMenu->addAction(QStringLiteral("捲起(&U)"), this, &BusinessSkinForm::toggleRollUp);
    m_systemMenu->addSeparator();
    m_closeAction = m_systemMenu->addAction(QStringLiteral("關閉(&C)"), form, &QWidget::close);
    m_closeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // The shortcut works while the menu is closed too.
    form->addAction(m_closeAction);
    // Alt+Space opens the system menu, as it does on the window system's frames.
    auto systemMenuKey = new QAction(form);
    systemMenuKey->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Space));
    connect(systemMenuKey, &QAction::triggered, this, &BusinessSkinForm::showSystemMenu);
    form->addAction(systemMenuKey);

    connect(m_caption->systemMenuButton(), &QAbstractButton::clicked, this, &BusinessSkinForm::showSystemMenu);
    connect(m_caption->rollUpButton(), &QAbstractButton::clicked, this, &BusinessSkinForm::toggleRollUp);
    connect(m_caption->minimizeButton(), &QAbstractButton::clicked, this, &BusinessSkinForm::minimize);
    connect(m_caption->maximizeButton(), &QAbstractButton::clicked, this, &BusinessSkinForm::toggleMaximized);
    connect(m_caption->closeButton(), &QAbstractButton::clicked, form, &QWidget::close);
    connect(m_caption, &SkinCaptionBar::doubleClicked, this, &BusinessSkinForm::toggleMaximized);
    connect(m_skin, &SkinData::changed, this, &BusinessSkinForm::apply);

    form->installEventFilter(this);
    apply();
}

QSize BusinessSkinForm::decoration() const
{
    if (!m_skinned)
        return QSize(0, 0);
    return QSize(m_frame.left() + m_frame.right(), m_frame.top() + m_frame.bottom() + m_caption->height());
}

void BusinessSkinForm::resizeClient(const QSize &size)
{
    m_form->resize(size + decoration());
}

void BusinessSkinForm::apply()
{
    // Taken before anything changes, as decoration() still reads the old frame and caption here. A
    // 408 by 332 window with an 8 by 32 decoration has a 400 by 300 client; if the new decoration
    // is 12 by 38, the window becomes 412 by 338.
    const QSize client = m_form->size() - decoration();
    m_skinned = m_skin->isValid();
    m_frame = m_skinned ? m_skin->margins(QStringLiteral("Frame")) : QMargins();
    if (m_skinned)
        m_caption->setSkin(m_skin);
    m_caption->setVisible(m_skinned);
    m_form->layout()->setContentsMargins(m_frame);
    // Lets the dialog see moves with no button down, which the edge cursors need.
    m_form->setMouseTracking(m_skinned);

    const bool frameless = m_form->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (frameless != m_skinned) {
        // Changing the flags hides a shown window.
        const bool shown = m_form->isVisible();
        m_form->setWindowFlag(Qt::FramelessWindowHint, m_skinned);
        if (shown)
            m_form->show();
    }
    // The new margins must be in force before the resize, or the layout's old minimum size could
    // limit it.
    m_form->layout()->activate();
    resizeClient(client);
    updateButtons();
    m_form->update();
}

void BusinessSkinForm::updateButtons()
{
    const bool maximized = m_form->isMaximized();
    m_caption->maximizeButton()->setGlyph(maximized ? SkinCaptionButton::Restore : SkinCaptionButton::Maximize);
    m_caption->maximizeButton()->setToolTip(maximized ? QStringLiteral("還原") : QStringLiteral("最大化"));
    m_caption->rollUpButton()->setGlyph(m_rolledUp ? SkinCaptionButton::RollDown : SkinCaptionButton::RollUp);
    m_caption->rollUpButton()->setToolTip(m_rolledUp ? QStringLiteral("展開") : QStringLiteral("捲起"));
    m_rollUpAction->setText(m_rolledUp ? QStringLiteral("展開(&D)") : QStringLiteral("捲起(&U)"));
    m_restoreAction->setEnabled(maximized || m_form->isMinimized());
    m_maximizeAction->setEnabled(!maximized);
}

void BusinessSkinForm::minimize()
{
    m_form->showMinimized();
}

// The window's state decides the direction, not the button or item used. A rolled-up window is
// unrolled first, so that the client area is visible again and the saved height is put back.
void BusinessSkinForm::toggleMaximized()
{
    if (m_rolledUp)
        toggleRollUp();
    if (m_form->isMaximized() || m_form->isMinimized())
        m_form->showNormal();
    else
        m_form->showMaximized();
    updateButtons();
}

// Rolling up hides the client area and cuts the window to its decoration: with 32 of decoration, a
// window 332 high becomes 32 high and later returns to 332.
void BusinessSkinForm::toggleRollUp()
{
    if (!m_skinned)
        return;
    if (m_form->isMaximized())
        m_form->showNormal();
    m_rolledUp = !m_rolledUp;
    if (m_rolledUp) {
        m_unrolledHeight = m_form->height();
        m_client->hide();
        // Hiding the client lowers the layout's minimum height only once the layout is activated;
        // until then the old minimum could hold the resize back.
        m_form->layout()->activate();
        m_form->resize(m_form->width(), decoration().height());
    } else {
        m_client->show();
        m_form->layout()->activate();
        m_form->resize(m_form->width(), m_unrolledHeight);
    }
    updateButtons();
}

void BusinessSkinForm::showSystemMenu()
{
    updateButtons();
    const QWidget *button = m_caption->systemMenuButton();
    m_systemMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// A position counts only inside the frame margins; CornerGrip then lengthens the corners along the
// border. With margins of 4 in a 400 by 300 window, (2, 8) is left and, as 8 < 12, top too; (2,
// 150) is left alone; (8, 8) is no edge.
Qt::Edges BusinessSkinForm::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (!m_skinned || m_form->isMaximized() || m_form->isMinimized())
        return edges;
    const int w = m_form->width();
    const int h = m_form->height();
    const bool left = pos.x() < m_frame.left();
    const bool right = pos.x() >= w - m_frame.right();
    const bool top = pos.y() < m_frame.top();
    const bool bottom = pos.y() >= h - m_frame.bottom();
    if (!(left || right || top || bottom))
        return edges;
    if (left || (top || bottom) && pos.x() < CornerGrip)
        edges |= Qt::LeftEdge;
    if (right || (top || bottom) && pos.x() >= w - CornerGrip)
        edges |= Qt::RightEdge;
    // A rolled-up window has only its decoration's height, so it can be resized sideways alone.
    if (!m_rolledUp) {
        if (top || (left || right) && pos.y() < CornerGrip)
            edges |= Qt::TopEdge;
        if (bottom || (left || right) && pos.y() >= h - CornerGrip)
            edges |= Qt::BottomEdge;
    }
    return edges;
}

// Works from the geometry at the press, not the present one, so a pointer that goes past the
// minimum and comes back leaves no drift.
void BusinessSkinForm::resizeFrom(const QPoint &globalPos)
{
    const QPoint delta = globalPos - m_pressPos;
    const QSize minimum = m_form->minimumSize().expandedTo(m_form->minimumSizeHint());
    QRect g = m_pressGeometry;
    // QRect's right is left + width - 1. With left 100, right 499 and a minimum width of 200, left
    // stops at 499 + 1 - 200 = 300 and the right edge stays put.
    if (m_resizeEdges & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + delta.x(), g.right() + 1 - minimum.width()));
    if (m_resizeEdges & Qt::RightEdge)
        g.setRight(qMax(g.right() + delta.x(), g.left() - 1 + minimum.width()));
    if (m_resizeEdges & Qt::TopEdge)
        g.setTop(qMin(g.top() + delta.y(), g.bottom() + 1 - minimum.height()));
    if (m_resizeEdges & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() - 1 + minimum.height()));
    m_form->setGeometry(g);
}

// The margins keep the image's corners unscaled while its sides fill the space between. The
// painter ends with this method, before the dialog's own paint handler gets the event.
void BusinessSkinForm::paintFrame()
{
    const QPixmap active = m_skin->pixmap(QStringLiteral("Frame"));
    const QPixmap inactive = m_skin->pixmap(QStringLiteral("Frame"), QStringLiteral("InactiveImage"));
    const QPixmap &image = m_form->isActiveWindow() || inactive.isNull() ? active : inactive;
    QPainter p(m_form);
    qDrawBorderPixmap(&p, m_form->rect(), m_frame, image);
}

// Returning true keeps an event from the dialog; that happens only for the mouse events of an edge
// resize.
bool BusinessSkinForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        if (m_skinned)
            paintFrame();
        break;
    case QEvent::ActivationChange:
        m_form->update();
        break;
    case QEvent::WindowTitleChange:
        m_caption->update();
        break;
    case QEvent::WindowStateChange:
        updateButtons();
        break;
    case QEvent::MouseButtonPress: {
        auto mouse = static_cast<QMouseEvent *>(event);
        const Qt::Edges edges = edgesAt(mouse->pos());
        if (mouse->button() != Qt::LeftButton || !edges)
            break;
        QWindow *handle = m_form->windowHandle();
        // If the window system takes over the resize, m_resizeEdges stays empty and later moves
        // only set the cursor. Otherwise the start is recorded for resizeFrom().
        if (!handle || !handle->startSystemResize(edges)) {
            m_resizeEdges = edges;
            m_pressPos = globalPosOf(mouse);
            m_pressGeometry = m_form->geometry();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto mouse = static_cast<QMouseEvent *>(event);
        if (m_resizeEdges && (mouse->buttons() & Qt::LeftButton)) {
            resizeFrom(globalPosOf(mouse));
            return true;
        }
        const Qt::Edges edges = edgesAt(mouse->pos());
        if (edges)
            m_form->setCursor(cursorFor(edges));
        else
            m_form->unsetCursor();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_resizeEdges) {
            m_resizeEdges = Qt::Edges();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
