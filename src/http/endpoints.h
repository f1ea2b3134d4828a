#pragma once
// Every request the client and the overlay send to the local service, in one place: its
// method, its path and how long its answer may take. A caller names an entry and passes
// the body and, where the service reads one, a query; what the reply is read as stays with
// the caller, which owns the record.
//
// One path may appear twice when two callers give it different time limits (a screen
// that waits for the user reads sooner than the start-up load).

#include <QString>

struct Endpoint
{
    const char* method;
    const char* path; // without a query
    double timeout;   // seconds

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

namespace Endpoints {

// Status, servers and the tunnel.
inline constexpr Endpoint status{"GET", "/api/status", 90};
inline constexpr Endpoint overlayStatus{"GET", "/api/status", 3};
inline constexpr Endpoint profiles{"GET", "/api/profiles", 90}; // query "refresh=1" asks for a fresh list
inline constexpr Endpoint probe{"GET", "/api/probe", 200};      // the service pings every server
inline constexpr Endpoint connect{"POST", "/api/connect", 180}; // the service races servers
inline constexpr Endpoint disconnect{"POST", "/api/disconnect", 40};
inline constexpr Endpoint own{"GET", "/api/own", 10};

// Settings and policy.
inline constexpr Endpoint settings{"GET", "/api/settings", 90};
inline constexpr Endpoint settingsWrite{"POST", "/api/settings", 90};
inline constexpr Endpoint lanSettings{"GET", "/api/settings", 15};
inline constexpr Endpoint lanSettingsWrite{"POST", "/api/settings", 20};
inline constexpr Endpoint policy{"GET", "/api/policy", 10};
inline constexpr Endpoint splitPolicy{"GET", "/api/policy", 15};
inline constexpr Endpoint policyReset{"POST", "/api/policy/reset", 20};
inline constexpr Endpoint reset{"POST", "/api/reset", 90};
inline constexpr Endpoint telemetry{"POST", "/api/telemetry", 90};
inline constexpr Endpoint overrides{"GET", "/api/overrides", 90};
inline constexpr Endpoint overridesImport{"POST", "/api/overrides/import", 90};
inline constexpr Endpoint overridesClear{"POST", "/api/overrides/clear", 90};

// Account.
inline constexpr Endpoint login{"POST", "/api/login", 90};
inline constexpr Endpoint codeRequest{"POST", "/api/login-code/request", 30};
inline constexpr Endpoint codeVerify{"POST", "/api/login-code/verify", 60};
inline constexpr Endpoint deviceLoginStart{"POST", "/api/login-device/start", 30};
inline constexpr Endpoint deviceLoginPoll{"POST", "/api/login-device/poll", 30};
inline constexpr Endpoint deviceLoginInfo{"POST", "/api/login-device/info", 15};
inline constexpr Endpoint deviceLoginApprove{"POST", "/api/login-device/approve", 30};
inline constexpr Endpoint siteHosts{"GET", "/api/site-hosts", 10};
inline constexpr Endpoint signupAnonymous{"POST", "/api/signup/anon", 60};
inline constexpr Endpoint logout{"POST", "/api/logout", 40};
inline constexpr Endpoint accountDelete{"POST", "/api/account/delete", 60};
inline constexpr Endpoint cabinetLink{"GET", "/api/cabinet-link", 20}; // query "to=<page>"
inline constexpr Endpoint devices{"GET", "/api/devices", 30};
inline constexpr Endpoint deviceRemove{"POST", "/api/devices/remove", 30};
inline constexpr Endpoint referral{"GET", "/api/referral", 30};

// Notices, problem reports and support.
inline constexpr Endpoint notices{"GET", "/api/notices", 10};
inline constexpr Endpoint noticesDismiss{"POST", "/api/notices/dismiss", 10};
inline constexpr Endpoint noticesClear{"POST", "/api/notices/clear", 10};
inline constexpr Endpoint noticesSeen{"POST", "/api/notices/seen", 10};
inline constexpr Endpoint bugReport{"POST", "/api/bugreport", 120};
inline constexpr Endpoint crashDismiss{"POST", "/api/bugreport", 90};
inline constexpr Endpoint supportChat{"GET", "/api/support/chat", 20};
inline constexpr Endpoint supportSend{"POST", "/api/support/chat", 100};
inline constexpr Endpoint supportHuman{"POST", "/api/support/human", 100};
inline constexpr Endpoint supportCode{"GET", "/api/support/code", 20};
inline constexpr Endpoint doctor{"GET", "/api/doctor", 90};
inline constexpr Endpoint doctorFix{"POST", "/api/doctor/fix", 180};

// Traffic: connections, the site journal, split tunnelling, apps and games.
inline constexpr Endpoint connections{"GET", "/api/connections", 10};
inline constexpr Endpoint history{"GET", "/api/history", 10};
inline constexpr Endpoint historyClear{"POST", "/api/history/clear", 90};
inline constexpr Endpoint split{"GET", "/api/split", 15};
inline constexpr Endpoint splitWrite{"POST", "/api/split", 20};
inline constexpr Endpoint gamesSplit{"GET", "/api/split", 10};
inline constexpr Endpoint apps{"GET", "/api/apps", 20};
inline constexpr Endpoint appsRescan{"GET", "/api/apps", 30}; // with the query "refresh=1"
inline constexpr Endpoint appsWrite{"POST", "/api/apps", 20};
inline constexpr Endpoint appIcon{"GET", "/api/apps/icon", 10};   // query "id=<app>"
inline constexpr Endpoint gameIcon{"GET", "/api/games/icon", 10}; // query "id=<game>"
inline constexpr Endpoint games{"GET", "/api/games", 10};
inline constexpr Endpoint gamesRescan{"GET", "/api/games", 30}; // with the query "refresh=1"
inline constexpr Endpoint gamesSwitch{"POST", "/api/games", 10};

// Every entry once, for checks that must cover them all.
inline constexpr const Endpoint* all[] = {
    &status, &overlayStatus, &profiles, &probe, &connect, &disconnect, &own,
    &settings, &settingsWrite, &lanSettings, &lanSettingsWrite, &policy, &splitPolicy, &policyReset, &reset,
    &telemetry, &overrides, &overridesImport, &overridesClear,
    &login, &codeRequest, &codeVerify, &deviceLoginStart, &deviceLoginPoll, &deviceLoginInfo,
    &deviceLoginApprove, &siteHosts, &signupAnonymous, &logout, &accountDelete, &cabinetLink, &devices,
    &deviceRemove, &referral,
    &notices, &noticesDismiss, &noticesClear, &noticesSeen, &bugReport, &crashDismiss, &supportChat,
    &supportSend, &supportHuman, &supportCode, &doctor, &doctorFix,
    &connections, &history, &historyClear, &split, &splitWrite, &gamesSplit, &apps, &appsRescan, &appsWrite,
    &appIcon, &gameIcon, &games, &gamesRescan, &gamesSwitch,
};

} // namespace Endpoints
