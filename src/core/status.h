#pragma once
// The service's state report (GET /api/status) and its parts. Read-only values.

#include "jsoncodec.h"

struct Subscription
{
    std::optional<QString> title;
    std::optional<QString> announce;
    std::optional<QString> name;
    std::optional<QString> id;
    std::optional<QString> expire;
    std::optional<qint64> used;
    std::optional<qint64> total;
    std::optional<QString> avatarEmoji;
    std::optional<QString> updated;
    bool operator==(const Subscription&) const = default;
};

struct GameStatus
{
    std::optional<QStringList> running;
    std::optional<qint64> rttMs;
    std::optional<qint64> jitterMs;
    std::optional<qint64> lost;
    std::optional<qint64> samples;
    std::optional<bool> local;
    std::optional<bool> heavy;
    bool operator==(const GameStatus&) const = default;
};

struct SpecialQuota
{
    qint64 usedBytes = 0;
    qint64 limitBytes = 0;
    std::optional<QString> resetsAt;
    std::optional<bool> exhausted;
    bool operator==(const SpecialQuota&) const = default;
};

struct UpdateInfo
{
    std::optional<QString> current;
    std::optional<QString> latest;
    std::optional<QString> min;
    std::optional<QString> url;
    std::optional<QString> note;
    std::optional<bool> required;
    std::optional<bool> available;
    bool operator==(const UpdateInfo&) const = default;
};

struct Status
{
    bool connected = false;
    bool killSwitch = false;
    std::optional<QString> profile;
    bool loggedIn = false;
    std::optional<QString> device;
    std::optional<QString> error;
    QString version;
    QString state = QStringLiteral("offline");
    std::optional<QString> reason;
    std::optional<QString> detail;
    std::optional<Subscription> subscription;
    std::optional<quint64> up;
    std::optional<quint64> down;
    std::optional<QString> since;
    std::optional<bool> crashed;
    std::optional<bool> whitelist;
    std::optional<bool> postQuantum;
    std::optional<bool> pqMode;
    std::optional<qint64> pqFails;
    std::optional<qint64> pqTries;
    std::optional<GameStatus> game;
    std::optional<QString> lanAddr;
    std::optional<QString> email;
    std::optional<bool> emailKnown;
    std::optional<qint64> pingMs;
    std::optional<bool> telemetry;
    std::optional<QMap<QString, bool>> payLinks;
    std::optional<SpecialQuota> special;
    std::optional<QString> aiExit;
    std::optional<QString> autoFrom;
    std::optional<QString> pick;
    std::optional<UpdateInfo> update;
    bool operator==(const Status&) const = default;
};

template <>
struct JsonFields<Subscription>
{
    using S = Subscription;
    static constexpr auto fields = std::make_tuple(
        json::field("title", &S::title), json::field("announce", &S::announce), json::field("name", &S::name),
        json::field("id", &S::id), json::field("expire", &S::expire), json::field("used", &S::used),
        json::field("total", &S::total), json::field("avatarEmoji", &S::avatarEmoji),
        json::field("updated", &S::updated));
};

template <>
struct JsonFields<GameStatus>
{
    using G = GameStatus;
    static constexpr auto fields = std::make_tuple(
        json::field("running", &G::running), json::field("rttMs", &G::rttMs), json::field("jitterMs", &G::jitterMs),
        json::field("lost", &G::lost), json::field("samples", &G::samples), json::field("local", &G::local),
        json::field("heavy", &G::heavy));
};

template <>
struct JsonFields<SpecialQuota>
{
    using Q = SpecialQuota;
    static constexpr auto fields =
        std::make_tuple(json::field("usedBytes", &Q::usedBytes), json::field("limitBytes", &Q::limitBytes),
                        json::field("resetsAt", &Q::resetsAt), json::field("exhausted", &Q::exhausted));
};

template <>
struct JsonFields<UpdateInfo>
{
    using U = UpdateInfo;
    static constexpr auto fields = std::make_tuple(
        json::field("current", &U::current), json::field("latest", &U::latest), json::field("min", &U::min),
        json::field("url", &U::url), json::field("note", &U::note), json::field("required", &U::required),
        json::field("available", &U::available));
};

template <>
struct JsonFields<Status>
{
    using S = Status;
    static constexpr auto fields = std::make_tuple(
        json::field("connected", &S::connected), json::field("killSwitch", &S::killSwitch),
        json::field("profile", &S::profile), json::field("loggedIn", &S::loggedIn), json::field("device", &S::device),
        json::field("error", &S::error), json::field("version", &S::version), json::field("state", &S::state),
        json::field("reason", &S::reason), json::field("detail", &S::detail),
        json::field("subscription", &S::subscription), json::field("up", &S::up), json::field("down", &S::down),
        json::field("since", &S::since), json::field("crashed", &S::crashed), json::field("whitelist", &S::whitelist),
        json::field("postQuantum", &S::postQuantum), json::field("pqMode", &S::pqMode),
        json::field("pqFails", &S::pqFails), json::field("pqTries", &S::pqTries), json::field("game", &S::game),
        json::field("lanAddr", &S::lanAddr), json::field("email", &S::email),
        json::field("emailKnown", &S::emailKnown), json::field("pingMs", &S::pingMs),
        json::field("telemetry", &S::telemetry), json::field("payLinks", &S::payLinks),
        json::field("special", &S::special), json::field("aiExit", &S::aiExit), json::field("autoFrom", &S::autoFrom),
        json::field("pick", &S::pick), json::field("update", &S::update));
};
