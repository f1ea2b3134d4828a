/*
 * Turns a flat list of visits into groups keyed by site, orders the groups by their latest visit,
 * and builds the short line that sums a group up. A visit first has to pass the search filter,
 * then joins the group of its key; the finished groups are sorted on a time worked out once per
 * group. A group stores no totals: they are computed from its visits on each call, so appending a
 * visit leaves nothing to keep in step.
 */
#include "sitegrouping.h"

#include "core/l10n.h"
#include "platform/bytes.h"
#include "routes.h"

#include <QHash>

#include <algorithm>

namespace SiteGrouping {

namespace {
const QString separator = QStringLiteral(" · ");

// Newest-first order for both sorts here. A missing time is later than nothing, not even another
// missing time, so two of them count as equal; std::stable_sort needs that strict ordering.
bool later(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a)
        return false;
    if (!b)
        return true;
    return *a > *b;
}
} // namespace

std::optional<QDateTime> SiteGroup::last() const
{
    std::optional<QDateTime> newest;
    for (const SiteVisit& v : visits)
        if (later(v.last, newest))
            newest = v.last;
    return newest;
}

qint64 SiteGroup::bytes() const
{
    qint64 sum = 0;
    // The inner sum saturates too, because up + down of a single visit could overflow before it
    // reaches the total.
    for (const SiteVisit& v : visits)
        sum = saturatingAdd(sum, saturatingAdd(v.up, v.down));
    return sum;
}

qint64 SiteGroup::connections() const
{
    qint64 sum = 0;
    for (const SiteVisit& v : visits)
        sum = saturatingAdd(sum, v.count);
    return sum;
}

QStringList SiteGroup::routes() const
{
    QStringList out;
    for (const SiteVisit& v : visits)
        if (!out.contains(v.route))
            out.append(v.route);
    return out;
}

const QSet<QString>& secondLevels()
{
    // Built on the first call. C++ guards this initialisation when several threads arrive
    // together, and callers get a const reference, so they can only read the set.
    static const QSet<QString> set{
        QStringLiteral("co.uk"),  QStringLiteral("org.uk"), QStringLiteral("com.ru"),
        QStringLiteral("net.ru"), QStringLiteral("org.ru"), QStringLiteral("msk.ru"),
        QStringLiteral("spb.ru"), QStringLiteral("com.tr"), QStringLiteral("co.jp"),
        QStringLiteral("com.au"), QStringLiteral("com.br"), QStringLiteral("com.ua"),
        QStringLiteral("co.kr"),  QStringLiteral("com.cn")};
    return set;
}

QString site(const SiteVisit& visit)
{
    QString host = visit.host.toLower();
    // "example.com." and "example.com" must land in one group. A host made only of dots ends up
    // empty and is treated as having no name.
    while (host.endsWith(u'.'))
        host.chop(1);
    if (host.isEmpty())
        return host;
    const QStringList labels = host.split(u'.', Qt::KeepEmptyParts);
    const qsizetype n = labels.size();
    if (n <= 2)
        return host;
    const QString pair = labels.at(n - 2) + u'.' + labels.at(n - 1);
    if (secondLevels().contains(pair))
        return labels.at(n - 3) + u'.' + pair;
    return pair;
}

QString normalizedQuery(const QString& query)
{
    return trimSpacesAndTabs(query).toLower();
}

// Expects q from normalizedQuery(), since the comparison is case-sensitive. An empty q lets each
// visit through.
bool passes(const SiteVisit& visit, const QString& q)
{
    return q.isEmpty() || visit.host.contains(q) || visit.addr.contains(q);
}

QStringList siteKeys(const QList<SiteVisit>& visits, const QString& unnamed)
{
    QStringList keys;
    keys.reserve(visits.size());
    for (const SiteVisit& v : visits) {
        QString key = site(v);
        keys.append(key.isEmpty() ? unnamed : key);
    }
    return keys;
}

QList<SiteGroup> groups(const QList<SiteVisit>& visits, const QString& query)
{
    return groups(visits, siteKeys(visits, L(QStringLiteral("Без имени"))), query);
}

// Keys run parallel to visits: keys.at(i) belongs to visits.at(i), so the list must be at least as
// long. A visit that is filtered out still uses up its position.
QList<SiteGroup> groups(const QList<SiteVisit>& visits, const QStringList& keys, const QString& query)
{
    const QString q = normalizedQuery(query);
    QList<SiteGroup> out;
    // Maps a key to a position in out, not to a pointer, because appending a group may move the
    // others in memory.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < visits.size(); ++i) {
        const SiteVisit& v = visits.at(i);
        if (!passes(v, q))
            continue;
        const QString& key = keys.at(i);
        auto it = index.constFind(key);
        if (it == index.cend()) {
            // Inserted before the append, while out.size() is still the position the new group is
            // about to take.
            it = index.insert(key, out.size());
            out.append(SiteGroup{key, {}});
        }
        out[*it].visits.append(v);
    }
    // Groups with equal times keep the order in which they first appeared.
    QList<std::pair<std::optional<QDateTime>, qsizetype>> keyed;
    // last() walks all visits of a group, so it is called once per group here and not inside the
    // sort's comparison.
    keyed.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i)
        keyed.append({out.at(i).last(), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return later(a.first, b.first); });
    QList<SiteGroup> sorted;
    sorted.reserve(out.size());
    // Each position occurs once in keyed, so no group is read again after it has been moved out.
    for (const auto& k : keyed)
        sorted.append(std::move(out[k.second]));
    return sorted;
}

QList<SiteVisit> orderedVisits(const QList<SiteVisit>& visits)
{
    QList<SiteVisit> out = visits;
    std::stable_sort(out.begin(), out.end(),
                     [](const SiteVisit& a, const SiteVisit& b) { return later(a.last, b.last); });
    return out;
}

QString connectionNoun(qint64 n, bool english)
{
    if (english)
        return n == 1 ? QStringLiteral("connection") : QStringLiteral("connections");
    // In Russian 21 takes the same form as 1, and 22 the same as 2, so a plain test for 1 would
    // not do.
    switch (russianPlural(n)) {
    case PluralForm::one:
        return QStringLiteral("соединение");
    case PluralForm::few:
        return QStringLiteral("соединения");
    case PluralForm::many:
        break;
    }
    return QStringLiteral("соединений");
}

QString addressNoun(qint64 n, bool english)
{
    // summary() adds this noun from two visits on, so English needs no singular.
    if (english)
        return QStringLiteral("addresses");
    switch (russianPlural(n)) {
    case PluralForm::one:
        return QStringLiteral("адрес");
    case PluralForm::few:
        return QStringLiteral("адреса");
    case PluralForm::many:
        break;
    }
    return QStringLiteral("адресов");
}

QString Summary::text() const
{
    QString out = lead + separator + route;
    if (!tail.isEmpty())
        out += separator + tail;
    return out;
}

QColor Summary::routeColor() const
{
    return Routes::color(routeTag);
}

Summary summary(const SiteGroup& group, bool english)
{
    return summary(group.connections(), group.bytes(), group.routes(), group.visits.size(), english);
}

Summary summary(qint64 n, qint64 groupBytes, const QStringList& routes, qint64 m, bool english)
{
    Summary s;
    // bytes() here is the free formatting function; a parameter called bytes would hide it, hence
    // groupBytes.
    s.lead = QString::number(n) + u' ' + connectionNoun(n, english) + separator + bytes(groupBytes, english);
    // With one route its tag is kept, so routeColor() can find the colour. Several routes, or an
    // empty list, leave the tag unset.
    if (routes.size() == 1) {
        s.routeTag = routes.first();
        s.route = Routes::journalLabel(routes.first());
    } else {
        s.route = L(QStringLiteral("Разные"));
    }
    if (m >= 2)
        s.tail = QString::number(m) + u' ' + addressNoun(m, english);
    return s;
}

} // namespace SiteGrouping
