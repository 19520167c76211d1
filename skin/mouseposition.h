#pragma once

#include <QMouseEvent>
#include <QPoint>

// The pointer's screen position of a mouse event, in Qt 5 and Qt 6 alike.
inline QPoint globalPosOf(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->globalPosition().toPoint();
#else
    return event->globalPos();
#endif
}
