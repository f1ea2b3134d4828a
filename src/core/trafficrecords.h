#pragma once
// What the service reports about the traffic in the tunnel: the connections open now
// (GET /api/connections) and the journal of visited endpoints (GET /api/history).
// Every key may be missing or null (the default then applies); a key of another JSON
// type fails the whole reply.

#include "core/jsonrecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct ActiveConn
{
    QString network;
    QString host;
    QString addr;
    qint64 port = 0;
    QString route;
    qint64 up = 0;
    qint64 down = 0;
    bool operator==(const ActiveConn&) const = default;
};

struct ConnectionsBody
{
    std::optional<QList<ActiveConn>> connections;
    bool operator==(const ConnectionsBody&) const = default;
};

struct SiteVisit
{
    QString host; // lower-cased when read
    QString addr;
    qint64 port = 0;
    QString network;
    QString route;
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    qint64 count = 0;
    qint64 up = 0;
    qint64 down = 0;
    bool operator==(const SiteVisit&) const = default;
};

size_t qHash(const SiteVisit& visit, size_t seed = 0);

struct HistoryBody
{
    std::optional<QList<SiteVisit>> visits;
    bool operator==(const HistoryBody&) const = default;
};

// The service's time stamps: an internet date-time with a zone; fractional seconds are
// dropped before reading. Anything unreadable gives none (it is no error).
std::optional<QDateTime> rfc3339(const std::optional<QString>& text);

// Both throw DecodeError for a body that is not the record.
ConnectionsBody decodeConnections(const QByteArray& body);
HistoryBody decodeHistory(const QByteArray& body);

// Trims spaces and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString& text);

// Sums of counters stop at the 64-bit limits instead of overflowing.
qint64 saturatingAdd(qint64 a, qint64 b);

// Read and written by the codec in trafficrecords.cpp.
JSON_RECORD(ActiveConn);
JSON_RECORD(ConnectionsBody);
