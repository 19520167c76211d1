/*
 * Lets tests handle modal windows, which block the code that opened them. Timers, served by the
 * modal window's own event loop, find the window and act on it: whenModal() waits for one of a
 * given class, and MessageBoxCatcher answers message boxes while it lives. An event filter on the
 * application fails the test for a message box shown while liveCatchers is zero, so that count
 * decides who handles a box.
 */
#include "modalrunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

int liveCatchers = 0;

// Waits for the event loop, so that a box still being shown is up before it is closed. Dialogs get
// reject() because a message box without an escape button ignores close(). If the widget is
// destroyed first, nothing runs.
void closeLater(QWidget *widget)
{
    QPointer<QWidget> guard(widget);
    QTimer::singleShot(0, widget, [guard] {
        if (auto dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->reject();
        else if (guard)
            guard->close();
    });
}

// Fails the running test on a message box that nobody waits for: left open,
// it would keep the test program in its modal loop until CTest kills it.
class UnexpectedMessageBoxes : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && liveCatchers == 0) {
            if (auto box = qobject_cast<QMessageBox *>(watched)) {
                if (!box->property("unexpected").toBool()) {
                    box->setProperty("unexpected", true);
                    const QByteArray text = ("unexpected message box: " + box->text()).toUtf8();
                    // qFail() records the failure but does not leave the test function, so the box
                    // still has to be closed.
                    QTest::qFail(text.constData(), __FILE__, __LINE__);
                    closeLater(box);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchForUnexpectedMessageBoxes()
{
    // Tests without widgets run a plain QCoreApplication: no boxes there.
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app))
        app->installEventFilter(new UnexpectedMessageBoxes(app));
}

} // namespace

// Runs when the application object is created, so a test program that links this code gets the
// filter without a call.
Q_COREAPP_STARTUP_FUNCTION(watchForUnexpectedMessageBoxes)

ModalCall whenModal(const char *className, std::function<void(QWidget *)> action, int timeoutMs)
{
    // Shared by the timer's lambda and the returned ModalCall, as either may outlive the other.
    auto done = std::make_shared<bool>(false);
    const QByteArray wanted(className);
    auto timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        // inherits() accepts subclasses too: QDialog also matches a QMessageBox.
        if (modal && modal->inherits(wanted.constData()) && modal->isVisible()) {
            // Stopped before the action runs, because the action may start an event loop of its
            // own, in which another tick would run it again.
            timer->stop();
            timer->deleteLater();
            *done = true;
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            const QByteArray message = "no modal " + wanted + " appeared within " + QByteArray::number(timeoutMs)
                                     + " ms"
                                     + (modal ? QByteArray(", closing the open ") + modal->metaObject()->className()
                                              : "");
            QTest::qFail(message.constData(), __FILE__, __LINE__);
            if (modal)
                closeLater(modal);
        }
    });
    timer->start(20);
    return ModalCall(done);
}

struct MessageBoxCatcher::Private
{
    QTimer timer;
    QStringList texts;
};

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answer)
    : d(new Private)
{
    ++liveCatchers;
    QObject::connect(&d->timer, &QTimer::timeout, [this, answer] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible() && !box->property("caught").toBool()) {
                // Marks the box as taken, or the next tick, 10 ms later, could record it again
                // before the click goes through.
                box->setProperty("caught", true);
                d->texts << box->text();
                // Null when the box has no such button; done() then ends the box with the same
                // result value.
                QPointer<QAbstractButton> button = box->button(answer);
                QTimer::singleShot(0, box, [box, button, answer] {
                    if (button)
                        button->click();
                    else
                        box->done(answer);
                });
            }
        }
    });
    d->timer.start(10);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    --liveCatchers;
}

QStringList MessageBoxCatcher::texts() const
{
    return d->texts;
}

void MessageBoxCatcher::clear()
{
    d->texts.clear();
}
