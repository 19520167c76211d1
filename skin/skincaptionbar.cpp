/*
 * Draws the title bar with its five buttons and moves the window when dragged. setSkin() loads
 * images and colours, sizes the buttons and fixes the bar's height; placeButtons() works out
 * positions from those sizes, again on each resize, and paintEvent() fits the title between the
 * buttons. What a button does is left to whoever connects to it.
 */
#include "skincaptionbar.h"

#include "skindata.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <qdrawutil.h>

#include "mouseposition.h"

namespace {

QFont captionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

} // namespace

SkinCaptionBar::SkinCaptionBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("captionBar"));
    setFont(captionFont());
    setCursor(Qt::ArrowCursor);
    m_systemMenu = addButton(SkinCaptionButton::SystemMenu, QStringLiteral("systemMenuButton"),
                             QStringLiteral("系統功能表"));
    m_rollUp = addButton(SkinCaptionButton::RollUp, QStringLiteral("rollUpButton"), QStringLiteral("捲起"));
    m_minimize = addButton(SkinCaptionButton::Minimize, QStringLiteral("minimizeButton"), QStringLiteral("最小化"));
    m_maximize = addButton(SkinCaptionButton::Maximize, QStringLiteral("maximizeButton"), QStringLiteral("最大化"));
    m_close = addButton(SkinCaptionButton::Close, QStringLiteral("closeButton"), QStringLiteral("關閉"));
}

SkinCaptionButton *SkinCaptionBar::addButton(SkinCaptionButton::Glyph glyph, const QString &name, const QString &tip)
{
    auto button = new SkinCaptionButton(glyph, this);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}

// The buttons get their images before placeButtons(), which reads their size, and the height is
// fixed before it too, since it centres them. A skin without an inactive caption or a close image
// falls back on the ordinary one.
void SkinCaptionBar::setSkin(const SkinData *skin)
{
    m_active = skin->pixmap(QStringLiteral("Caption"));
    m_inactive = skin->pixmap(QStringLiteral("Caption"), QStringLiteral("InactiveImage"));
    if (m_inactive.isNull())
        m_inactive = m_active;
    m_margins = skin->margins(QStringLiteral("Caption"));
    m_activeText = skin->color(QStringLiteral("ButtonText"));
    m_inactiveText = skin->color(QStringLiteral("ButtonShadow"));
    m_spacing = skin->number(QStringLiteral("CaptionButtons"), QStringLiteral("Spacing"), 2);

    const QPixmap background = skin->pixmap(QStringLiteral("CaptionButtons"));
    QPixmap closeBackground = skin->pixmap(QStringLiteral("CaptionButtons"), QStringLiteral("CloseImage"));
    if (closeBackground.isNull())
        closeBackground = background;
    const QPixmap glyphs = skin->pixmap(QStringLiteral("CaptionButtons"), QStringLiteral("Glyphs"));
    for (SkinCaptionButton *button : {m_systemMenu, m_rollUp, m_minimize, m_maximize})
        button->setImages(background, glyphs);
    m_close->setImages(closeBackground, glyphs);
    setFixedHeight(sizeHint().height());
    for (SkinCaptionButton *button : {m_systemMenu, m_rollUp, m_minimize, m_maximize, m_close})
        button->setGlyphColors(m_activeText, m_inactiveText);
    placeButtons();
    update();
}

QColor SkinCaptionBar::textColor() const
{
    return isActiveWindow() ? m_activeText : m_inactiveText;
}

QSize SkinCaptionBar::sizeHint() const
{
    return QSize(200, m_active.isNull() ? 24 : m_active.height());
}

// With buttons 18 wide and a spacing of 2 this is 5 * 20 + 4 = 104; the system menu button then
// ends at 21 and roll-up begins at 23.
QSize SkinCaptionBar::minimumSizeHint() const
{
    // Room for the buttons; the caption may be cut short.
    const int buttons = 5 * (m_close->sizeHint().width() + m_spacing) + 2 * m_spacing;
    return QSize(buttons, sizeHint().height());
}

// The right-hand buttons go from the edge inwards, close first. In a bar 200 wide, with 18-wide
// buttons and a spacing of 2, they start at 179, 159, 139 and 119. The close button's size stands
// for all five.
void SkinCaptionBar::placeButtons()
{
    const QSize cell = m_close->sizeHint();
    const int top = (height() - cell.height()) / 2;
    m_systemMenu->move(m_spacing + 1, top);
    int x = width() - m_spacing - 1;
    for (SkinCaptionButton *button : {m_close, m_maximize, m_minimize, m_rollUp}) {
        x -= cell.width();
        button->move(x, top);
        x -= m_spacing;
    }
}

void SkinCaptionBar::resizeEvent(QResizeEvent *)
{
    placeButtons();
}

void SkinCaptionBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void SkinCaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap &background = isActiveWindow() ? m_active : m_inactive;
    if (!background.isNull())
        qDrawBorderPixmap(&p, rect(), m_margins, background);

    // With those same numbers the title gets the space from 25 to 115, and longer text ends in an
    // ellipsis. A bar too narrow for any title shows none.
    const int left = m_systemMenu->geometry().right() + 1 + 2 * m_spacing;
    const int right = m_rollUp->geometry().left() - 2 * m_spacing;
    if (right <= left)
        return;
    const QRect textRect(left, 0, right - left, height());
    const QString text = fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, textRect.width());
    p.setPen(textColor());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void SkinCaptionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || window()->isMaximized())
        return;
    // The window system is asked first; m_dragging is set only if it declines, so the two do not
    // both move the window.
    QWindow *handle = window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_dragging = true;
    // move() places the frame's corner, so the offset is taken from there: pressed at x = 350 with
    // the frame at 300, it is 50, and a pointer at 360 puts the window at 310.
    m_dragOffset = globalPosOf(event) - window()->frameGeometry().topLeft();
}

void SkinCaptionBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        window()->move(globalPosOf(event) - m_dragOffset);
}

void SkinCaptionBar::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

// Qt sends this in place of the second press, so that press starts no drag.
void SkinCaptionBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_dragging = false;
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
