#pragma once
// The apps the service knows (GET/POST /api/apps) and the rules of the bypass screen
// that need no widget: the search, the groups by kind and the headline.

#include "core/jsonrecord.h"

#include <QStringList>

struct DesktopApp
{
    QString id;
    QString name;
    QString kind = QStringLiteral("other");
    bool icon = false;
    bool running = false;
    bool direct = false;   // goes past the tunnel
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

// Read and written by the codec in appsrecords.cpp.
JSON_RECORD(DesktopApp);
JSON_RECORD(DesktopAppsBody);
JSON_RECORD(DirectApps);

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
