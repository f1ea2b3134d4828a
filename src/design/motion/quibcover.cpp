/*
 * Keeps a map from host widgets to their cover tests; covered() climbs from a widget through its
 * parents and asks the first host it meets.
 */
#include "quibcover.h"

#include <QHash>
#include <QWidget>

namespace {
QHash<const QWidget*, std::function<bool()>>& hosts()
{
    static QHash<const QWidget*, std::function<bool()>> map;
    return map;
}
} // namespace

namespace QuibCover {
void set(QWidget* host, std::function<bool()> covers)
{
    // Replacing the test of a known host needs no second destroyed connection.
    const bool known = hosts().contains(host);
    hosts().insert(host, std::move(covers));
    if (!known)
        QObject::connect(host, &QObject::destroyed, [host] { hosts().remove(host); });
}

void clear(QWidget* host)
{
    hosts().remove(host);
}

bool covered(const QWidget* widget)
{
    if (hosts().isEmpty())
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto it = hosts().constFind(w);
        // The nearest host decides alone: if its test gives false, hosts further up are not asked.
        if (it != hosts().constEnd())
            return it.value()();
    }
    return false;
}
} // namespace QuibCover
