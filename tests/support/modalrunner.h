#pragma once

#include <QWidget>

#include <functional>

// Runs `action` on the next modal widget of class T that appears (polled,
// so it also works while a modal loop of someone else's runs). Gives up
// after `timeoutMs`.
void whenModal(const char *className, std::function<void(QWidget *)> action, int timeoutMs = 20000);

// Closes every message box that appears while the returned guard lives,
// collecting their texts.
class MessageBoxCatcher
{
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher();
    QStringList texts() const;
    void clear();

private:
    struct Private;
    Private *d;
};
