#include "modalrunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

void whenModal(const char *className, std::function<void(QWidget *)> action, int timeoutMs)
{
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className) && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

struct MessageBoxCatcher::Private
{
    QTimer timer;
    QStringList texts;
};

MessageBoxCatcher::MessageBoxCatcher()
    : d(new Private)
{
    QObject::connect(&d->timer, &QTimer::timeout, [this] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && !box->property("caught").toBool()) {
                box->setProperty("caught", true);
                d->texts << box->text();
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
    });
    d->timer.start(10);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    delete d;
}

QStringList MessageBoxCatcher::texts() const
{
    return d->texts;
}

void MessageBoxCatcher::clear()
{
    d->texts.clear();
}
