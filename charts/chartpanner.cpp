/*
 * Turns mouse drags on a chart view into scrolling, from the press that starts a pan to the
 * release that ends it.
 */
#include "chartpanner.h"

#include <QMouseEvent>
#include <QtCharts/QChartView>

ChartPanner::ChartPanner(QChartView *view)
    : QObject(view)
    , m_view(view)
{
    // Mouse events reach the viewport before the view handles them, so returning true from the
    // filter keeps a pan from also drawing a zoom rectangle.
    view->viewport()->installEventFilter(this);
}

bool ChartPanner::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto mouse = static_cast<QMouseEvent *>(event);
        const bool pan = mouse->button() == Qt::MiddleButton
                      || (mouse->button() == Qt::LeftButton && mouse->modifiers() & Qt::ShiftModifier);
        if (!pan)
            return false;
        m_panning = true;
        m_last = mouse->pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_panning)
            return false;
        auto mouse = static_cast<QMouseEvent *>(event);
        // The step since the last move, not since the press: from (100, 50) to (110, 45) scrolls
        // by (-10, -5).
        const QPoint delta = mouse->pos() - m_last;
        m_last = mouse->pos();
        // The chart moves under the pointer: its view scrolls the other way.
        m_view->chart()->scroll(-delta.x(), delta.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_panning)
            return false;
        m_panning = false;
        return true;
    default:
        return false;
    }
}
