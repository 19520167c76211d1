#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QAction;
class QDialog;
class QMenu;
class QWidget;
class SkinCaptionBar;
class SkinData;

// Dresses a dialog in the skin's frame: no frame of the window system, a
// caption bar with the system menu, minimise, maximise / restore, roll-up
// and close buttons, edges that resize the window. The dialog's own
// controls go into clientArea(), whose size does not depend on the frame.
// While the skin cannot be read the dialog keeps the window system's frame.
class BusinessSkinForm : public QObject
{
    Q_OBJECT
public:
    BusinessSkinForm(QDialog *form, SkinData *skin);

    QWidget *clientArea() const { return m_client; }
    SkinCaptionBar *captionBar() const { return m_caption; }
    QMenu *systemMenu() const { return m_systemMenu; }

    // Sizes the window so that its client area gets `size`.
    void resizeClient(const QSize &size);
    // Whether the skin draws the frame (the skin could be read).
    bool isSkinned() const { return m_skinned; }
    bool isRolledUp() const { return m_rolledUp; }

public slots:
    void minimize();
    void toggleMaximized();
    void toggleRollUp();
    void showSystemMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();
    void updateButtons();
    QSize decoration() const;
    Qt::Edges edgesAt(const QPoint &pos) const;
    void resizeFrom(const QPoint &globalPos);
    void paintFrame();

    QDialog *m_form;
    SkinData *m_skin;
    SkinCaptionBar *m_caption;
    QWidget *m_client;
    QMenu *m_systemMenu;
    QAction *m_restoreAction;
    QAction *m_minimizeAction;
    QAction *m_maximizeAction;
    QAction *m_rollUpAction;
    QAction *m_closeAction;
    QMargins m_frame;
    bool m_skinned = false;
    bool m_rolledUp = false;
    int m_unrolledHeight = 0;
    // A resize by the edges that we carry out ourselves, when the window
    // system does not.
    Qt::Edges m_resizeEdges;
    QPoint m_pressPos;
    QRect m_pressGeometry;
};
