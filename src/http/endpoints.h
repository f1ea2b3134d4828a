#pragma once
// Every request the client and the overlay send to the local service, in one place: its
// method, its path and how long its answer may take. A caller names an entry and passes
// the body and, where the service reads one, a query; what the reply is read as stays with
// the caller, which owns the record.
//
// One path may appear twice when two callers give it different time limits (a screen
// that waits for the user reads sooner than the start-up load).
//
// The entries are written once, in QUIB_ENDPOINTS: each becomes a constant here, and
// `all` lists them for the checks that must cover every one.

#include <QString>

#include <string_view>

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

// X(name, method, path, timeout in seconds)
#define QUIB_ENDPOINTS(X)                                                                                    \
    /* Status, servers and the tunnel. */                                                                    \
    X(status, "GET", "/api/status", 90)                                                                      \
    X(overlayStatus, "GET", "/api/status", 3)                                                                \
    X(profiles, "GET", "/api/profiles", 90) /* query "refresh=1" asks for a fresh list */                    \
    X(probe, "GET", "/api/probe", 200)      /* the service pings every server */                             \
    X(connect, "POST", "/api/connect", 180) /* the service races servers */                                  \
    X(disconnect, "POST", "/api/disconnect", 40)                                                             \
    X(own, "GET", "/api/own", 10)                                                                            \
    /* Settings and policy. */                                                                               \
    X(settings, "GET", "/api/settings", 90)                                                                  \
    X(settingsWrite, "POST", "/api/settings", 90)                                                            \
    X(lanSettings, "GET", "/api/settings", 15)                                                               \
    X(lanSettingsWrite, "POST", "/api/settings", 20)                                                         \
    X(policy, "GET", "/api/policy", 10)                                                                      \
    X(splitPolicy, "GET", "/api/policy", 15)                                                                 \
    X(policyReset, "POST", "/api/policy/reset", 20)                                                          \
    X(reset, "POST", "/api/reset", 90)                                                                       \
    X(telemetry, "POST", "/api/telemetry", 90)                                                               \
    X(overrides, "GET", "/api/overrides", 90)                                                                \
    X(overridesImport, "POST", "/api/overrides/import", 90)                                                  \
    X(overridesClear, "POST", "/api/overrides/clear", 90)                                                    \
    /* Account. */                                                                                           \
    X(login, "POST", "/api/login", 90)                                                                       \
    X(codeRequest, "POST", "/api/login-code/request", 30)                                                    \
    X(codeVerify, "POST", "/api/login-code/verify", 60)                                                      \
    X(deviceLoginStart, "POST", "/api/login-device/start", 30)                                               \
    X(deviceLoginPoll, "POST", "/api/login-device/poll", 30)                                                 \
    X(deviceLoginInfo, "POST", "/api/login-device/info", 15)                                                 \
    X(deviceLoginApprove, "POST", "/api/login-device/approve", 30)                                           \
    X(siteHosts, "GET", "/api/site-hosts", 10)                                                               \
    X(signupAnonymous, "POST", "/api/signup/anon", 60)                                                       \
    X(logout, "POST", "/api/logout", 40)                                                                     \
    X(accountDelete, "POST", "/api/account/delete", 60)                                                      \
    X(cabinetLink, "GET", "/api/cabinet-link", 20) /* query "to=<page>" */                                   \
    X(devices, "GET", "/api/devices", 30)                                                                    \
    X(deviceRemove, "POST", "/api/devices/remove", 30)                                                       \
    X(referral, "GET", "/api/referral", 30)                                                                  \
    /* Notices, problem reports and support. */                                                              \
    X(notices, "GET", "/api/notices", 10)                                                                    \
    X(noticesDismiss, "POST", "/api/notices/dismiss", 10)                                                    \
    X(noticesClear, "POST", "/api/notices/clear", 10)                                                        \
    X(noticesSeen, "POST", "/api/notices/seen", 10)                                                          \
    X(bugReport, "POST", "/api/bugreport", 120)                                                              \
    X(crashDismiss, "POST", "/api/bugreport", 90)                                                            \
    X(supportChat, "GET", "/api/support/chat", 20)                                                           \
    X(supportSend, "POST", "/api/support/chat", 100)                                                         \
    X(supportHuman, "POST", "/api/support/human", 100)                                                       \
    X(supportCode, "GET", "/api/support/code", 20)                                                           \
    X(doctor, "GET", "/api/doctor", 90)                                                                      \
    X(doctorFix, "POST", "/api/doctor/fix", 180)                                                             \
    /* Traffic: connections, the site journal, split tunnelling, apps and games. */                          \
    X(connections, "GET", "/api/connections", 10)                                                            \
    X(history, "GET", "/api/history", 10)                                                                    \
    X(historyClear, "POST", "/api/history/clear", 90)                                                        \
    X(split, "GET", "/api/split", 15)                                                                        \
    X(splitWrite, "POST", "/api/split", 20)                                                                  \
    X(gamesSplit, "GET", "/api/split", 10)                                                                   \
    X(apps, "GET", "/api/apps", 20)                                                                          \
    X(appsRescan, "GET", "/api/apps", 30) /* with the query "refresh=1" */                                   \
    X(appsWrite, "POST", "/api/apps", 20)                                                                    \
    X(appIcon, "GET", "/api/apps/icon", 10)   /* query "id=<app>" */                                         \
    X(gameIcon, "GET", "/api/games/icon", 10) /* query "id=<game>" */                                        \
    X(games, "GET", "/api/games", 10)                                                                        \
    X(gamesRescan, "GET", "/api/games", 30) /* with the query "refresh=1" */                                 \
    X(gamesSwitch, "POST", "/api/games", 10)

namespace Endpoints {

// How long a reply may be, by what it can hold, with room to spare: a record of its own
// is small; a list grows with what the service keeps (30,000 servers take about 3 MB).
// Anything not named here is one record.
inline constexpr qsizetype recordReply = 1 << 20;
inline constexpr std::pair<std::string_view, qsizetype> longReplies[] = {
    {"profiles", 16 << 20},   {"probe", 16 << 20},          {"own", 4 << 20},
    {"overrides", 8 << 20},   {"overridesImport", 8 << 20}, {"overridesClear", 8 << 20},
    {"devices", 4 << 20},     {"deviceRemove", 4 << 20},    {"notices", 16 << 20},
    {"supportChat", 8 << 20}, {"doctor", 4 << 20},          {"connections", 16 << 20},
    {"history", 16 << 20},    {"split", 8 << 20},           {"splitWrite", 8 << 20},
    {"gamesSplit", 8 << 20},  {"splitPolicy", 4 << 20},     {"apps", 16 << 20},
    {"appsRescan", 16 << 20}, {"appsWrite", 16 << 20},      {"appIcon", 4 << 20},
    {"gameIcon", 4 << 20},    {"games", 8 << 20},           {"gamesRescan", 8 << 20},
    {"gamesSwitch", 8 << 20}, {"siteHosts", 4 << 20},
};
constexpr qsizetype replyCapOf(std::string_view name)
{
    for (const auto& [entry, cap] : longReplies)
        if (entry == name)
            return cap;
    return recordReply;
}

#define QUIB_ENDPOINT_ENTRY(name, method, path, timeout)                                                     \
    inline constexpr Endpoint name{method, path, timeout, replyCapOf(#name)};
QUIB_ENDPOINTS(QUIB_ENDPOINT_ENTRY)
#undef QUIB_ENDPOINT_ENTRY

// Every entry once, for checks that must cover them all.
#define QUIB_ENDPOINT_ADDRESS(name, method, path, timeout) &name,
inline constexpr const Endpoint* all[] = {QUIB_ENDPOINTS(QUIB_ENDPOINT_ADDRESS)};
#undef QUIB_ENDPOINT_ADDRESS

} // namespace Endpoints
