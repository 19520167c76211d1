/*
 * Builds a panel, a gradient and a font from fixed settings, with no shared state between the
 * functions.
 */
#include "windowparts.h"

#include <QFrame>

namespace WindowParts {

QFrame *raisedPanel(const QString &name, QWidget *parent)
{
    // A non-null parent owns and deletes the panel; with null the caller must.
    auto panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

QLinearGradient chartGradient()
{
    QLinearGradient gradient(0, 0, 0, 1);
    // Makes 0 to 1 span the painted shape's height; otherwise the fade would end after one unit.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, QColor(0xd6, 0xdb, 0xe3));
    return gradient;
}

QFont windowFont()
{
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

} // namespace WindowParts
