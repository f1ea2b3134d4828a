#pragma once
// The user's own servers as the service reports them at GET /api/own, and the rules
// that turn one into what the screens show: state text and colour, flag, display name
// and the socks5:// address of its proxy.

#include "core/jsonrecord.h"

#include <QColor>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The SOCKS5 proxy of an own server. Its text form never shows the password.
struct OwnSocks5
{
    QString host; // an IPv6 address comes without brackets
    qint64 port = 0;
    std::optional<QString> user;
    std::optional<QString> password;

    bool operator==(const OwnSocks5&) const = default;
};

struct OwnServer
{
    qint64 nodeId = 0;
    QString name;
    std::optional<QString> country;
    std::optional<QString> host;
    std::optional<QStringList> protocols;
    QString state;
    std::optional<bool> pinned;
    std::optional<OwnSocks5> socks;

    bool operator==(const OwnServer&) const = default;
};

struct OwnBody
{
    QList<OwnServer> servers;
};

// Read and written by the codec in ownserver.cpp.
JSON_RECORD(OwnSocks5);
JSON_RECORD(OwnServer);
JSON_RECORD(OwnBody);

// "OwnSocks5(host:port, user: …, password: ***)": what logs and debug prints show.
QString describe(const OwnSocks5& socks);
QDebug operator<<(QDebug debug, const OwnSocks5& socks);

size_t qHash(const OwnSocks5& socks, size_t seed = 0);
size_t qHash(const OwnServer& server, size_t seed = 0);

// "own:" and the server's number: how an own server is selected and reported.
QString ownProfileId(qint64 nodeId);

// The display key of a state (looked up by the caller).
QString ownStateText(const QString& state);
// The state's colour in the current palette.
QColor ownStateColor(const QString& state);

// socks5://[user[:password]@]host:port, user and password percent-encoded, IPv6 in brackets.
QString socksURL(const OwnSocks5& socks);

// The flag the badge shows: the country's, else the name's (🌐 when none).
QString ownFlag(const OwnServer& server);
// The name without its leading flag emoji and surrounding spaces; the whole name when
// nothing else is left.
QString ownDisplayName(const QString& name);
