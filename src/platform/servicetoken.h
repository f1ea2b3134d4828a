#pragma once
// The local service's access token, and who may be sent it. The token file is readable
// by the service's own user (and root) alone; a process of any other user that listens on
// the service's port while the service is down must not receive the token from us. So
// before a request carries it, the socket at the other end of the connection is asked for
// its owner, and only the token file's owner (or root, who can read the file anyway) is
// sent it. The client and the overlay both compile this pair, so each reads the token
// and decides the same way.

#include <QString>

#include <optional>

#include <sys/types.h>

// The largest token file read; a bigger one is no token.
inline constexpr qint64 serviceTokenMaxBytes = 4096;

struct ServiceToken
{
    QString text;    // trimmed; may be empty
    uid_t owner = 0; // the token file's owner
};

// The token file at `path`: UTF-8 text, trimmed. None when it is not a regular file of
// at most serviceTokenMaxBytes, cannot be read or is not UTF-8.
std::optional<ServiceToken> readServiceToken(const QString& path);

// The owner of the socket at the other end of the connected loopback TCP socket
// `descriptor`, as the system reports it; none when it cannot tell (not TCP, a
// connection not yet accepted by the listener's queue, no diagnostics).
std::optional<uid_t> peerSocketOwner(int descriptor);

// Whether a listener whose socket belongs to `listener` may receive a token read from a
// file that belongs to `tokenOwner`. Unknown is no.
bool mayReceiveToken(std::optional<uid_t> listener, std::optional<uid_t> tokenOwner);

// The check itself, for the connection `descriptor` and a token of `tokenOwner`.
bool peerMayReceiveToken(int descriptor, uid_t tokenOwner);
