#include "popupmenu.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

bool withPopupMenu(const std::function<void()> &open, const std::function<void(QMenu *)> &use)
{
    bool came = false;
    // Polled: the menu's loop runs inside open(), and the timer with it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        came = true;
        use(menu);
    });
    poll.start(10);
    open();
    return came;
}
