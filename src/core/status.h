/*
 * Plain value structs for one decoded state report: a top-level record that holds its parts as
 * optional sub-records. An optional member left empty means that no value was set, while a plain
 * member starts at its written default, so readers test the first kind before use and can read the
 * second directly. Comparison goes member by member and down into the parts.
 */
#pragma once
// The service's state report (GET /api/status) and its parts. Read-only values.

#include "core/jsonrecord.h"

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
    // An empty optional is unequal to one that holds zero: used unset and used = 0 make two
    // different subscriptions.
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
    // Not optional, unlike the counters in Subscription: a 0 here does not tell whether a number
    // was ever set.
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
    // Polled every few seconds and a few kilobytes long: anything far larger is no report.
    static constexpr qsizetype maxReplyBytes = 256 * 1024;

    bool connected = false;
    bool killSwitch = false;
    std::optional<QString> profile;
    bool loggedIn = false;
    std::optional<QString> device;
    std::optional<QString> error;
    QString version;
    // A default-constructed Status therefore reads as offline, not connected and not logged in.
    QString state = QStringLiteral("offline");
    std::optional<QString> reason;
    std::optional<QString> detail;
    std::optional<Subscription> subscription;
    // Unsigned, unlike the signed counters in Subscription. In mixed 64-bit arithmetic the signed
    // side is converted, so -1 would become 18446744073709551615.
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
    // Three cases to tell apart: no map, a map without the key, and a key whose value is false.
    std::optional<QMap<QString, bool>> payLinks;
    std::optional<SpecialQuota> special;
    std::optional<QString> aiExit;
    std::optional<QString> autoFrom;
    std::optional<QString> pick;
    std::optional<UpdateInfo> update;
    // Counters take part too: two reports that differ by one in up are unequal.
    bool operator==(const Status&) const = default;
};

// Read and written by the codec in status.cpp.
JSON_RECORD(Subscription);
JSON_RECORD(GameStatus);
JSON_RECORD(SpecialQuota);
JSON_RECORD(UpdateInfo);
JSON_RECORD(Status);
