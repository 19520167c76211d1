#pragma once

#include <QAccessibleWidget>

// What a screen reader sees of a chart view: one chart, with the view's
// name and description, and none of the scroll area's parts inside it.
class ChartAccessible : public QAccessibleWidget
{
public:
    explicit ChartAccessible(QWidget *view);

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override;
};
