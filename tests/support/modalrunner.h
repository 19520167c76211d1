#pragma once

#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>

// Says whether the action of whenModal() ran, the way Qt's own
// ExecCloseHelper does: check done() once the modal loop has returned.
class ModalCall
{
public:
    explicit ModalCall(std::shared_ptr<const bool> done)
        : m_done(std::move(done))
    {
    }
    bool done() const { return *m_done; }

private:
    std::shared_ptr<const bool> m_done;
};

// Runs `action` on the next modal widget of class `className` that appears
// (polled, so it also works while a modal loop of someone else's runs).
// After `timeoutMs` without one it records a failure of the running test
// and closes whatever modal widget is open, so that nothing waits forever.
[[nodiscard]] ModalCall whenModal(const char *className, std::function<void(QWidget *)> action, int timeoutMs = 20000);

// Answers every message box that appears while it lives, collecting their
// texts: with `answer`'s button, or by closing the box when it has none.
// A message box that appears while no catcher lives fails the running test
// at once with its text, and is closed.
class MessageBoxCatcher
{
public:
    explicit MessageBoxCatcher(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher &) = delete;
    MessageBoxCatcher &operator=(const MessageBoxCatcher &) = delete;

    QStringList texts() const;
    void clear();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
