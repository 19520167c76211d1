#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A button of the skinned caption bar: a background in three states
// (normal, hot, down) from the skin, and a glyph in the caption's text colour.
// Its tool tip is also its accessible name.
class SkinCaptionButton : public QAbstractButton
{
    Q_OBJECT
public:
    // Glyphs in the order of the skin's glyph strip.
    enum Glyph { SystemMenu, Minimize, Maximize, Restore, RollUp, RollDown, Close };

    explicit SkinCaptionButton(Glyph glyph, QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    void setImages(const QPixmap &background, const QPixmap &glyphs);
    // The glyph's colour while the window is active and while it is not.
    void setGlyphColors(const QColor &active, const QColor &inactive);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    Glyph m_glyph;
    QPixmap m_background;
    QPixmap m_glyphs;
    QColor m_activeGlyph;
    QColor m_inactiveGlyph;
};
