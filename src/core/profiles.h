#pragma once
// The server list (GET /api/profiles) and ping probes (GET /api/probe).

#include "core/jsonrecord.h"

#include <QHash>

struct Profile
{
    QString name;
    QString protocol;
    QString transport;
    QString address;
    qint64 port = 0;
    bool masked = false;
    std::optional<bool> own;
    std::optional<bool> isPrivate; // JSON key "private"
    bool operator==(const Profile&) const = default;
};

inline size_t qHash(const Profile& p, size_t seed = 0)
{
    return qHashMulti(seed, p.name, p.protocol, p.transport, p.address, p.port, p.masked,
                      p.own.value_or(false), p.own.has_value(), p.isPrivate.value_or(false),
                      p.isPrivate.has_value());
}

struct ProfilesBody
{
    QList<Profile> profiles;
    bool operator==(const ProfilesBody&) const = default;
};

struct ProbeResult
{
    QString name;
    std::optional<qint64> ttfb;
    std::optional<qint64> status;
    std::optional<QString> error;
    std::optional<qint64> rtt;
    std::optional<qint64> jitter;
    bool operator==(const ProbeResult&) const = default;

    // A measurement without a usable ping.
    bool failed() const { return error.has_value() || !rtt.has_value() || *rtt < 1; }
};

struct ProbeBody
{
    QList<ProbeResult> results;
    bool operator==(const ProbeBody&) const = default;
};

// Read and written by the codec in profiles.cpp.
JSON_RECORD(Profile);
JSON_RECORD(ProfilesBody);
JSON_RECORD(ProbeResult);
JSON_RECORD(ProbeBody);
