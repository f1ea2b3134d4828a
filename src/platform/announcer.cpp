#include "announcer.h"

#include <QAccessible>
#include <QWidget>

Announcer& Announcer::shared()
{
    static Announcer instance;
    return instance;
}

void Announcer::announce(const QString& text, QWidget* source)
{
    m_announced.append(text);
    if (source) {
        source->setAccessibleName(text);
        if (QAccessible::isActive()) {
            QAccessibleEvent alert(source, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    }
    Q_EMIT announcedText(text);
}
