#pragma once

#include <QObject>
#include <QString>

class QFrame;
class QLabel;

// The line of the window's bottom strip: what the last Query read (its
// period and when) or why it failed, where everyone sees it. A screen
// reader hears a finished Query from here while the keyboard stays where
// it is: the line is a notification, and Orca speaks a notification when
// it is shown; Windows readers announce the alert it sends as well.
class QueryStatus : public QObject
{
    Q_OBJECT
public:
    explicit QueryStatus(QFrame *strip);

    QLabel *line() const { return m_line; }
    // What the line shows and what a reader hears of it, when they differ.
    QString text() const;
    QString spokenText() const;

    // Shows `text`; a reader is told `spoken` (the shown text when empty)
    // unless `quiet`, for a message the user hears some other way.
    void show(const QString &text, const QString &spoken = QString(), bool quiet = false);

private:
    QLabel *m_line;
};
