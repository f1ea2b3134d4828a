#include "parentwatch.h"

#include <unistd.h>

namespace overlay {

qint64 ParentWatch::currentParent()
{
    return ::getppid();
}

ParentWatch::ParentWatch(qint64 parentPid, QObject* parent) : QObject(parent), m_parent(parentPid)
{
    m_timer.setInterval(periodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (currentParent() != m_parent)
            Q_EMIT parentChanged();
    });
    m_timer.start();
}

} // namespace overlay
