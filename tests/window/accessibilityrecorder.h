#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

// Switches Qt's accessibility on, as a screen reader's arrival does, and
// records every event that the platform's bridge (AT-SPI, UI Automation)
// would have been given. One at a time.
class AccessibilityRecorder
{
public:
    struct Event
    {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        QString className;
        int child = -2;
        // Of the object or child the event is about, at the time.
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
    };

    AccessibilityRecorder();
    ~AccessibilityRecorder();
    AccessibilityRecorder(const AccessibilityRecorder &) = delete;
    AccessibilityRecorder &operator=(const AccessibilityRecorder &) = delete;

    // Whether Qt now sends events at all.
    static bool isActive() { return QAccessible::isActive(); }

    void clear() { m_events.clear(); }
    QList<Event> events() const { return m_events; }
    QList<Event> events(QAccessible::Event type, const QObject *object = nullptr) const;

private:
    static void record(QAccessibleEvent *event);

    QList<Event> m_events;
};
