#pragma once
// The apps the service knows (GET/POST /api/apps) and the rules of the bypass screen
// that need no widget: the search, the groups by kind and the headline.

#include "core/jsoncodec.h"

#include <QStringList>

struct DesktopApp
{
    QString id;
    QString name;
    QString kind = QStringLiteral("other");
    bool icon = false;
    bool running = false;
    bool direct = false; // goes past the tunnel
    bool autoPick = false; // the service's "auto": kept, not shown
    QString note;
    bool operator==(const DesktopApp&) const = default;
};

struct DesktopAppsBody
{
    QList<DesktopApp> apps;
    bool active = false; // the choice is in force now; otherwise from the next connection
    bool operator==(const DesktopAppsBody&) const = default;
};

// The write: the ids of every app that goes past the tunnel.
struct DirectApps
{
    QStringList direct;
};

template <> struct JsonFields<DesktopApp>
{
    using A = DesktopApp;
    static constexpr auto fields = std::make_tuple(
        json::field("id", &A::id), json::field("name", &A::name), json::defaulted("kind", &A::kind),
        json::defaulted("icon", &A::icon), json::defaulted("running", &A::running),
        json::defaulted("direct", &A::direct), json::defaulted("auto", &A::autoPick),
        json::defaulted("note", &A::note));
};

template <> struct JsonFields<DesktopAppsBody>
{
    static constexpr auto fields = std::make_tuple(json::field("apps", &DesktopAppsBody::apps),
                                                   json::field("active", &DesktopAppsBody::active));
};

template <> struct JsonFields<DirectApps>
{
    static constexpr auto fields = std::make_tuple(json::field("direct", &DirectApps::direct));
};

namespace AppsRules {

struct Group
{
    QString kind;
    QList<DesktopApp> apps;
};

// A group's title and symbol; kinds not in the table read "Прочее".
QString kindTitle(const QString& kind);
QString kindIcon(const QString& kind);
// The apps the search text lets through: all for a blank text, otherwise those whose
// name or id holds it, case aside.
QList<DesktopApp> shown(const QList<DesktopApp>& apps, const QString& query);
// By kind, ordered by title (plain code-point order), the trading group last.
QList<Group> groups(const QList<DesktopApp>& shown);
QStringList chosenIds(const QList<DesktopApp>& apps);
QString headline(int chosen, bool active);
// The row's second line; empty when there is nothing to say.
QString detail(const DesktopApp& app);

} // namespace AppsRules
