/*
 * Paints one caption button from two image strips: a background with three states side by side,
 * and a row of square glyphs. setImages() also fixes the button's size from the background;
 * paintEvent() picks the state and the glyph and tints the glyph by whether the window is active.
 */
#include "skincaptionbutton.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>

SkinCaptionButton::SkinCaptionButton(Glyph glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    // A click leaves the keyboard focus on the control that had it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void SkinCaptionButton::setGlyph(Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void SkinCaptionButton::setImages(const QPixmap &background, const QPixmap &glyphs)
{
    m_background = background;
    m_glyphs = glyphs;
    setFixedSize(sizeHint());
    update();
}

void SkinCaptionButton::setGlyphColors(const QColor &active, const QColor &inactive)
{
    m_activeGlyph = active;
    m_inactiveGlyph = inactive;
    update();
}

// One of the three states: a background of 54 by 18 gives 18 by 18.
QSize SkinCaptionButton::sizeHint() const
{
    if (m_background.isNull())
        return QSize(18, 18);
    return QSize(m_background.width() / 3, m_background.height());
}

bool SkinCaptionButton::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::ActivationChange)
        update();
    // The glyph is all the button shows; its tip says what it does, and a
    // screen reader needs that as the button's name.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

void SkinCaptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Pressed wins over hovered. With cells 18 wide, hovered is copied from x = 18 and pressed
    // from x = 36.
    const int state = isDown() ? 2 : (underMouse() ? 1 : 0);
    const QSize cell = sizeHint();
    p.drawPixmap(0, 0, m_background, state * cell.width(), 0, cell.width(), cell.height());

    // The glyph strip holds square glyphs as high as the strip.
    const int side = m_glyphs.height();
    if (side == 0)
        return;
    QPixmap glyph(side, side);
    glyph.fill(isActiveWindow() ? m_activeGlyph : m_inactiveGlyph);
    // Only the strip's transparency counts, not its colours: the mask cuts the glyph's shape out
    // of the filled square. The glyph's enum value is its place in the strip, so the two orders
    // must agree.
    glyph.setMask(m_glyphs.copy(m_glyph * side, 0, side, side).mask());
    const int shift = isDown() ? 1 : 0;
    p.drawPixmap((width() - side) / 2 + shift, (height() - side) / 2 + shift, glyph);
}
