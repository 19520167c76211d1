/*
 * Collects the accessibility events Qt sends while a recorder exists, so that a test can look them
 * up by type and object. The constructor installs a static handler and switches the platform's
 * accessibility on, and the destructor takes both back. The handler finds its recorder through one
 * pointer shared by the file, so only one may exist at a time.
 */
#include "accessibilityrecorder.h"

// Qt's own accessibility tests switch the platform's accessibility on this
// way; there is no public call for it.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

AccessibilityRecorder *recording = nullptr;

QPlatformAccessibility *platformAccessibility()
{
    QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration();
    // Null if the platform offers no accessibility; the callers then skip the switch.
    return integration ? integration->accessibility() : nullptr;
}

} // namespace

AccessibilityRecorder::AccessibilityRecorder()
{
    Q_ASSERT(!recording);
    recording = this;
    QAccessible::installUpdateHandler(record);
    if (QPlatformAccessibility *platform = platformAccessibility())
        platform->setActive(true);
}

AccessibilityRecorder::~AccessibilityRecorder()
{
    if (QPlatformAccessibility *platform = platformAccessibility())
        platform->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    recording = nullptr;
}

QList<AccessibilityRecorder::Event> AccessibilityRecorder::events(QAccessible::Event type, const QObject *object) const
{
    QList<Event> matching;
    for (const Event &event : m_events)
        if (event.type == type && (!object || event.object == object))
            matching.append(event);
    return matching;
}

void AccessibilityRecorder::record(QAccessibleEvent *event)
{
    if (!recording)
        return;
    QAccessibleInterface *target = event->accessibleInterface();
    QObject *object = event->object();
    // Class name, role and name are read now, because the target may have changed or gone by the
    // time a test looks.
    recording->m_events.append({event->type(), object,
                                object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
                                event->child(), target ? target->role() : QAccessible::NoRole,
                                target ? target->text(QAccessible::Name) : QString()});
}
