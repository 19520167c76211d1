#include "querystatus.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

QueryStatus::QueryStatus(QFrame *strip)
    : QObject(strip)
{
    auto layout = new QHBoxLayout(strip);
    layout->setContentsMargins(8, 2, 8, 2);
    // Named before it has any text: Qt makes the line's accessible
    // interface at its first change and keeps it, and the window's factory
    // knows the line by its name.
    m_line = new QLabel(strip);
    m_line->setObjectName(QStringLiteral("statusLine"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long message is cut at the strip's end rather than widen the window.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_line, 1);
}

QString QueryStatus::text() const
{
    return m_line->text();
}

QString QueryStatus::spokenText() const
{
    return m_line->accessibleName().isEmpty() ? m_line->text() : m_line->accessibleName();
}

void QueryStatus::show(const QString &text, const QString &spoken, bool quiet)
{
    m_line->setText(text);
    m_line->setAccessibleName(spoken.isEmpty() ? text : spoken);
    if (quiet)
        return;
    // Shown again for the reader only: the line stays on screen.
    QAccessibleEvent shown(m_line, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    QAccessibleEvent alert(m_line, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
