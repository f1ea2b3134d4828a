#pragma once
// Every request the client and the overlay send to the local service, in one place: its
// method, its path, how long its answer may take and how long that answer may be. A caller names an entry and
// passes the body and, where the service reads one, a query; what the reply is read as stays with the caller,
// which owns the record.
//
// One path may appear twice when two callers give it different time limits (a screen
// that waits for the user reads sooner than the start-up load).
//
// The entries are written once, in QUIB_ENDPOINTS: each becomes a constant here, and
// `all` lists them for the checks that must cover every one.

#include <QString>

struct Endpoint
{
    const char* method;
    const char* path;   // without a query
    double timeout;     // seconds
    qsizetype maxReply; // the largest reply body taken, in bytes; a longer one fails the request

    QString methodName() const { return QString::fromLatin1(method); }
    // The path with a query ("refresh=1"), or bare for an empty one.
    QString target(const QString& query = {}) const
    {
        QString out = QString::fromLatin1(path);
        if (!query.isEmpty())
            out += QLatin1Char('?') + query;
        return out;
    }
};

// X(name, method, path, timeout in seconds, largest reply in bytes). A reply of one record
// takes Endpoints::oneRecord; one that holds a list names room for the most the service
// keeps of it (Endpoints::mb).
#define QUIB_ENDPOINTS(X)                                                                                    \
    /* Status, servers and the tunnel. */                                                                    \
    X(status, "GET", "/api/status", 90, oneRecord)                                                           \
    X(overlayStatus, "GET", "/api/status", 3, oneRecord)                                                     \
    X(profiles, "GET", "/api/profiles", 90, mb(16))    /* query "refresh=1" asks for a fresh list */         \
    X(probe, "GET", "/api/probe", 200, mb(16))         /* the service pings every server */                  \
    X(connect, "POST", "/api/connect", 180, oneRecord) /* the service races servers */                       \
    X(disconnect, "POST", "/api/disconnect", 40, oneRecord)                                                  \
    X(own, "GET", "/api/own", 10, mb(4))                                                                     \
    /* Settings and policy. */                                                                               \
    X(settings, "GET", "/api/settings", 90, oneRecord)                                                       \
    X(settingsWrite, "POST", "/api/settings", 90, oneRecord)                                                 \
    X(lanSettings, "GET", "/api/settings", 15, oneRecord)                                                    \
    X(lanSettingsWrite, "POST", "/api/settings", 20, oneRecord)                                              \
    X(policy, "GET", "/api/policy", 10, oneRecord)                                                           \
    X(splitPolicy, "GET", "/api/policy", 15, mb(4))                                                          \
    X(policyReset, "POST", "/api/policy/reset", 20, oneRecord)                                               \
    X(reset, "POST", "/api/reset", 90, oneRecord)                                                            \
    X(telemetry, "POST", "/api/telemetry", 90, oneRecord)                                                    \
    X(overrides, "GET", "/api/overrides", 90, mb(8))                                                         \
    X(overridesImport, "POST", "/api/overrides/import", 90, mb(8))                                           \
    X(overridesClear, "POST", "/api/overrides/clear", 90, mb(8))                                             \
    /* Account. */                                                                                           \
    X(login, "POST", "/api/login", 90, oneRecord)                                                            \
    X(codeRequest, "POST", "/api/login-code/request", 30, oneRecord)                                         \
    X(codeVerify, "POST", "/api/login-code/verify", 60, oneRecord)                                           \
    X(deviceLoginStart, "POST", "/api/login-device/start", 30, oneRecord)                                    \
    X(deviceLoginPoll, "POST", "/api/login-device/poll", 30, oneRecord)                                      \
    X(deviceLoginInfo, "POST", "/api/login-device/info", 15, oneRecord)                                      \
    X(deviceLoginApprove, "POST", "/api/login-device/approve", 30, oneRecord)                                \
    X(siteHosts, "GET", "/api/site-hosts", 10, mb(4))                                                        \
    X(signupAnonymous, "POST", "/api/signup/anon", 60, oneRecord)                                            \
    X(logout, "POST", "/api/logout", 40, oneRecord)                                                          \
    X(accountDelete, "POST", "/api/account/delete", 60, oneRecord)                                           \
    X(cabinetLink, "GET", "/api/cabinet-link", 20, oneRecord) /* query "to=<page>" */                        \
    X(devices, "GET", "/api/devices", 30, mb(4))                                                             \
    X(deviceRemove, "POST", "/api/devices/remove", 30, mb(4))                                                \
    X(referral, "GET", "/api/referral", 30, oneRecord)                                                       \
    /* Notices, problem reports and support. */                                                              \
    X(notices, "GET", "/api/notices", 10, mb(16))                                                            \
    X(noticesDismiss, "POST", "/api/notices/dismiss", 10, oneRecord)                                         \
    X(noticesClear, "POST", "/api/notices/clear", 10, oneRecord)                                             \
    X(noticesSeen, "POST", "/api/notices/seen", 10, oneRecord)                                               \
    X(bugReport, "POST", "/api/bugreport", 120, oneRecord)                                                   \
    X(crashDismiss, "POST", "/api/bugreport", 90, oneRecord)                                                 \
    X(supportChat, "GET", "/api/support/chat", 20, mb(8))                                                    \
    X(supportSend, "POST", "/api/support/chat", 100, oneRecord)                                              \
    X(supportHuman, "POST", "/api/support/human", 100, oneRecord)                                            \
    X(supportCode, "GET", "/api/support/code", 20, oneRecord)                                                \
    X(doctor, "GET", "/api/doctor", 90, mb(4))                                                               \
    X(doctorFix, "POST", "/api/doctor/fix", 180, oneRecord)                                                  \
    /* Traffic: connections, the site journal, split tunnelling, apps and games. */                          \
    X(connections, "GET", "/api/connections", 10, mb(16))                                                    \
    X(history, "GET", "/api/history", 10, mb(16))                                                            \
    X(historyClear, "POST", "/api/history/clear", 90, oneRecord)                                             \
    X(split, "GET", "/api/split", 15, mb(8))                                                                 \
    X(splitWrite, "POST", "/api/split", 20, mb(8))                                                           \
    X(gamesSplit, "GET", "/api/split", 10, mb(8))                                                            \
    X(apps, "GET", "/api/apps", 20, mb(16))                                                                  \
    X(appsRescan, "GET", "/api/apps", 30, mb(16)) /* with the query "refresh=1" */                           \
    X(appsWrite, "POST", "/api/apps", 20, mb(16))                                                            \
    X(appIcon, "GET", "/api/apps/icon", 10, mb(4))   /* query "id=<app>" */                                  \
    X(gameIcon, "GET", "/api/games/icon", 10, mb(4)) /* query "id=<game>" */                                 \
    X(games, "GET", "/api/games", 10, mb(8))                                                                 \
    X(gamesRescan, "GET", "/api/games", 30, mb(8)) /* with the query "refresh=1" */                          \
    X(gamesSwitch, "POST", "/api/games", 10, mb(8))

namespace Endpoints {

// How long a reply may be, by what it can hold, with room to spare: a record of its own
// is small; a list grows with what the service keeps (30,000 servers take about 3 MB).
inline constexpr qsizetype oneRecord = 1 << 20;
constexpr qsizetype mb(qsizetype megabytes)
{
    return megabytes << 20;
}

#define QUIB_ENDPOINT_ENTRY(name, method, path, timeout, maxReply)                                           \
    inline constexpr Endpoint name{method, path, timeout, maxReply};
QUIB_ENDPOINTS(QUIB_ENDPOINT_ENTRY)
#undef QUIB_ENDPOINT_ENTRY

// Every entry once, for checks that must cover them all.
#define QUIB_ENDPOINT_ADDRESS(name, method, path, timeout, maxReply) &name,
inline constexpr const Endpoint* all[] = {QUIB_ENDPOINTS(QUIB_ENDPOINT_ADDRESS)};
#undef QUIB_ENDPOINT_ADDRESS

} // namespace Endpoints
