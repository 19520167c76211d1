#include "chartaccessible.h"

#include <QApplication>
#include <QWidget>

ChartAccessible::ChartAccessible(QWidget *view)
    : QAccessibleWidget(view, QAccessible::Chart)
{
}

QAccessibleInterface *ChartAccessible::focusChild() const
{
    // The view's viewport may hold the focus for it.
    const QWidget *focus = QApplication::focusWidget();
    const bool focused = focus && (focus == widget() || widget()->isAncestorOf(focus));
    return focused ? const_cast<ChartAccessible *>(this) : nullptr;
}
