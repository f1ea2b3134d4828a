/*
 * Ties JSON keys to struct members for the status record and four smaller ones. There is no
 * parsing logic here: each record has a compile-time table that pairs a key with a member pointer,
 * and the codec macros at the end name the same types. The tables must stay above the macros, as a
 * specialization has to be declared before a use that would instantiate the general template.
 */
#include "status.h"

#include "core/jsoncodec.h"

template <> struct JsonFields<Subscription>
{
    using S = Subscription;
    // The key strings are the format shared with the other side, while the member names are
    // internal: renaming a member leaves the JSON as it was, changing a string doesn't. A misspelt
    // member fails to compile; a misspelt key compiles without complaint.
    static constexpr auto fields = std::make_tuple(
        json::field("title", &S::title), json::field("announce", &S::announce), json::field("name", &S::name),
        json::field("id", &S::id), json::field("expire", &S::expire), json::field("used", &S::used),
        json::field("total", &S::total), json::field("avatarEmoji", &S::avatarEmoji),
        json::field("updated", &S::updated));
};

template <> struct JsonFields<GameStatus>
{
    using G = GameStatus;
    static constexpr auto fields =
        std::make_tuple(json::field("running", &G::running), json::field("rttMs", &G::rttMs),
                        json::field("jitterMs", &G::jitterMs), json::field("lost", &G::lost),
                        json::field("samples", &G::samples), json::field("local", &G::local),
                        json::field("heavy", &G::heavy));
};

template <> struct JsonFields<SpecialQuota>
{
    using Q = SpecialQuota;
    static constexpr auto fields =
        std::make_tuple(json::field("usedBytes", &Q::usedBytes), json::field("limitBytes", &Q::limitBytes),
                        json::field("resetsAt", &Q::resetsAt), json::field("exhausted", &Q::exhausted));
};

template <> struct JsonFields<UpdateInfo>
{
    using U = UpdateInfo;
    static constexpr auto fields = std::make_tuple(
        json::field("current", &U::current), json::field("latest", &U::latest), json::field("min", &U::min),
        json::field("url", &U::url), json::field("note", &U::note), json::field("required", &U::required),
        json::field("available", &U::available));
};

template <> struct JsonFields<Status>
{
    using S = Status;
    // Each key here equals its member's name. A new status value needs both a member in the struct
    // and an entry in this table; a member without an entry has no key tied to it.
    static constexpr auto fields =
        std::make_tuple(json::field("connected", &S::connected), json::field("killSwitch", &S::killSwitch),
                        json::field("profile", &S::profile), json::field("loggedIn", &S::loggedIn),
                        json::field("device", &S::device), json::field("error", &S::error),
                        json::field("version", &S::version), json::field("state", &S::state),
                        json::field("reason", &S::reason), json::field("detail", &S::detail),
                        json::field("subscription", &S::subscription), json::field("up", &S::up),
                        json::field("down", &S::down), json::field("since", &S::since),
                        json::field("crashed", &S::crashed), json::field("whitelist", &S::whitelist),
                        json::field("postQuantum", &S::postQuantum), json::field("pqMode", &S::pqMode),
                        json::field("pqFails", &S::pqFails), json::field("pqTries", &S::pqTries),
                        json::field("game", &S::game), json::field("lanAddr", &S::lanAddr),
                        json::field("email", &S::email), json::field("emailKnown", &S::emailKnown),
                        json::field("pingMs", &S::pingMs), json::field("telemetry", &S::telemetry),
                        json::field("payLinks", &S::payLinks), json::field("special", &S::special),
                        json::field("aiExit", &S::aiExit), json::field("autoFrom", &S::autoFrom),
                        json::field("pick", &S::pick), json::field("update", &S::update));
};

// Each type named here has its table above; a new record needs both.
JSON_RECORD_CODEC(Subscription)
JSON_RECORD_CODEC(GameStatus)
JSON_RECORD_CODEC(SpecialQuota)
JSON_RECORD_CODEC(UpdateInfo)
JSON_RECORD_CODEC(Status)
