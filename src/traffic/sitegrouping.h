#pragma once
// The journal's visits grouped by registrable site: the site of a host, the search
// filter, the group order, the order of an open group's visits and a group's summary
// line. Pure computation with no state, safe on any thread; the journal's model works the
// keys out once per reply and groups again only when the reply or the search changes.

#include "core/trafficrecords.h"

#include <QColor>
#include <QSet>
#include <QString>

#include <optional>

namespace SiteGrouping {

struct SiteGroup
{
    QString site;            // also the group's identity on screen
    QList<SiteVisit> visits; // in the service's order
    QString id() const { return site; }
    bool operator==(const SiteGroup&) const = default;

    // The latest `last` of the visits; none when no visit has a time.
    std::optional<QDateTime> last() const;
    qint64 bytes() const;       // up + down over the visits, held at the 64-bit limit
    qint64 connections() const; // sum of `count`, held at the limit
    QStringList routes() const; // distinct tags in order of first appearance
};

// The public second-level suffixes under which a registrable name has three labels.
const QSet<QString>& secondLevels();

QString site(const SiteVisit& visit);
// Trimmed of spaces and tabs at both ends (not line breaks) and lower-cased.
QString normalizedQuery(const QString& query);
bool passes(const SiteVisit& visit, const QString& normalized);
QList<SiteGroup> groups(const QList<SiteVisit>& visits, const QString& query);
// The group key of each visit: its site, or `unnamed` for a visit without a host.
QStringList siteKeys(const QList<SiteVisit>& visits, const QString& unnamed);
// The same grouping with the keys worked out once per list (safe off the GUI thread).
QList<SiteGroup> groups(const QList<SiteVisit>& visits, const QStringList& keys, const QString& query);
// Newest first; visits without a time last; equal times keep the service's order.
QList<SiteVisit> orderedVisits(const QList<SiteVisit>& visits);

QString connectionNoun(qint64 n, bool english);
QString addressNoun(qint64 n, bool english);

// The summary line of a group: lead · route · tail, where only the route part carries
// its own colour.
struct Summary
{
    QString lead;                    // "21 соединение · 1,5 КБ"
    QString route;                   // the route label, or "Разные"
    std::optional<QString> routeTag; // none: several routes
    QString tail;                    // "2 адреса", empty for a group of one visit
    QString text() const;
    QColor routeColor() const;
};
Summary summary(const SiteGroup& group, bool english);
// From a group's totals: connections, bytes, distinct routes and number of visits.
Summary summary(qint64 connections, qint64 bytes, const QStringList& routes, qint64 visits, bool english);

} // namespace SiteGrouping
