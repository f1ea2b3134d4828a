#include "parentwatch.h"

#include <QLoggingCategory>

#include <unistd.h>

namespace overlay {

namespace {
// Off unless asked for: whoever watches the program (a test, a person debugging) can tell
// from it when the watch has begun.
Q_LOGGING_CATEGORY(lcParentWatch, "quib.overlay.watch", QtInfoMsg)
} // namespace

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
    qCDebug(lcParentWatch, "watching parent %lld every %d ms", m_parent, periodMs);
}

} // namespace overlay
