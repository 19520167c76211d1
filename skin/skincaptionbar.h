#pragma once

#include "skincaptionbutton.h"

#include <QPixmap>
#include <QWidget>

class SkinData;

// The caption bar the skin draws in place of the window system's title bar:
// the system menu button at the left, the caption, then roll-up, minimise,
// maximise / restore and close. Dragging it moves the window; a double
// click asks for maximise / restore.
class SkinCaptionBar : public QWidget
{
    Q_OBJECT
public:
    explicit SkinCaptionBar(QWidget *parent = nullptr);

    void setSkin(const SkinData *skin);
    // Button-text colour while the window is active, button-shadow while not.
    QColor textColor() const;

    SkinCaptionButton *systemMenuButton() const { return m_systemMenu; }
    SkinCaptionButton *rollUpButton() const { return m_rollUp; }
    SkinCaptionButton *minimizeButton() const { return m_minimize; }
    SkinCaptionButton *maximizeButton() const { return m_maximize; }
    SkinCaptionButton *closeButton() const { return m_close; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    SkinCaptionButton *addButton(SkinCaptionButton::Glyph glyph, const QString &name, const QString &tip);
    void placeButtons();

    SkinCaptionButton *m_systemMenu;
    SkinCaptionButton *m_rollUp;
    SkinCaptionButton *m_minimize;
    SkinCaptionButton *m_maximize;
    SkinCaptionButton *m_close;
    QPixmap m_active;
    QPixmap m_inactive;
    QMargins m_margins;
    QColor m_activeText;
    QColor m_inactiveText;
    int m_spacing = 2;
    // Where in the window the drag started, when the window system does
    // not move it for us.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
