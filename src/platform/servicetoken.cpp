#include "servicetoken.h"

#include "platform/smallfile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<ServiceToken> readServiceToken(const QString& path)
{
    // Only a small regular file is read: a FIFO or device there would hold the caller.
    const std::optional<QByteArray> raw = readSmallFile(path, serviceTokenMaxBytes);
    if (!raw)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*raw);
    if (utf8.hasError())
        return std::nullopt;
    // Only the service (or root) may replace the file in its folder, so the owner seen
    // now is the owner of what was read.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return ServiceToken{text.trimmed(), st.st_uid};
}

std::optional<uid_t> peerSocketOwner(int descriptor)
{
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        local.ss_family != peer.ss_family || (local.ss_family != AF_INET && local.ss_family != AF_INET6))
        return std::nullopt;

    // The socket whose own end is our peer's address and whose far end is ours: the
    // listener's side of this very connection, which carries the listener's owner.
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = quint8(local.ss_family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    ask.request.id.idiag_cookie[0] = ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    if (local.ss_family == AF_INET) {
        const auto& l = reinterpret_cast<const sockaddr_in&>(local);
        const auto& p = reinterpret_cast<const sockaddr_in&>(peer);
        ask.request.id.idiag_sport = p.sin_port;
        ask.request.id.idiag_dport = l.sin_port;
        std::memcpy(ask.request.id.idiag_src, &p.sin_addr, sizeof p.sin_addr);
        std::memcpy(ask.request.id.idiag_dst, &l.sin_addr, sizeof l.sin_addr);
    } else {
        const auto& l = reinterpret_cast<const sockaddr_in6&>(local);
        const auto& p = reinterpret_cast<const sockaddr_in6&>(peer);
        ask.request.id.idiag_sport = p.sin6_port;
        ask.request.id.idiag_dport = l.sin6_port;
        std::memcpy(ask.request.id.idiag_src, &p.sin6_addr, sizeof p.sin6_addr);
        std::memcpy(ask.request.id.idiag_dst, &l.sin6_addr, sizeof l.sin6_addr);
    }

    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return std::nullopt;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<uid_t> owner;
    if (::sendto(diag, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
        ssize_t(sizeof ask)) {
        // The kernel answers while it takes the question: the answer is there already.
        alignas(nlmsghdr) char answer[8192];
        ssize_t n;
        do
            n = ::recv(diag, answer, sizeof answer, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
        if (n > 0 && NLMSG_OK(reply, unsigned(n)) && reply->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
            // A connection still half made reports no owner (it reads as root): only a
            // settled one counts.
            if (found->idiag_state == TCP_ESTABLISHED || found->idiag_state == TCP_CLOSE_WAIT ||
                found->idiag_state == TCP_FIN_WAIT1 || found->idiag_state == TCP_FIN_WAIT2 ||
                found->idiag_state == TCP_CLOSING || found->idiag_state == TCP_LAST_ACK)
                owner = uid_t(found->idiag_uid);
        }
    }
    ::close(diag);
    return owner;
}

bool mayReceiveToken(std::optional<uid_t> listener, std::optional<uid_t> tokenOwner)
{
    if (!listener || !tokenOwner)
        return false;
    return *listener == *tokenOwner || *listener == 0;
}

bool peerMayReceiveToken(int descriptor, uid_t tokenOwner)
{
    return mayReceiveToken(peerSocketOwner(descriptor), tokenOwner);
}
