// The loopback HTTP client on its own, against a listener the test drives byte by byte:
// what counts as an answer, the early answer, the deadline, the peer check.

#include "common/testmain.h"
#include "http/localhttp.h"
#include "http/streamsocket.h"

#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener on loopback whose one connection the test reads and writes by hand.
class ScriptedPeer
{
public:
    ScriptedPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("listen");
        m_port = ntohs(address.sin_port);
    }
    ~ScriptedPeer()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        ::close(m_listener);
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    quint16 port() const { return m_port; }

    // Waits for the client's connection.
    bool accept()
    {
        return QTest::qWaitFor(
            [this] {
                m_peer = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                return m_peer >= 0;
            },
            5000);
    }
    // Takes what has come, at most `most` bytes; true when the client has hung up.
    bool take(qint64 most = 1 << 30)
    {
        char buffer[65536];
        while (most > 0) {
            const ssize_t n =
                ::recv(m_peer, buffer, size_t(std::min<qint64>(most, sizeof buffer)), MSG_DONTWAIT);
            if (n == 0)
                return true;
            if (n < 0)
                return errno != EAGAIN && errno != EWOULDBLOCK;
            received.append(buffer, n);
            most -= n;
        }
        return false;
    }
    // Reads until the received bytes hold `marker` (or the client hangs up).
    bool takeUntil(const QByteArray& marker)
    {
        return QTest::qWaitFor([&] { return take(marker.size()) || received.contains(marker); }, 5000) &&
               received.contains(marker);
    }
    // Reads everything until the client hangs up.
    bool takeToEnd()
    {
        return QTest::qWaitFor([&] { return take(); }, 10000);
    }
    void send(const QByteArray& bytes)
    {
        if (::send(m_peer, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != ssize_t(bytes.size()))
            qFatal("send");
    }
    void hangUp()
    {
        ::close(m_peer);
        m_peer = -1;
    }

    QByteArray received;

private:
    int m_listener = -1;
    int m_peer = -1;
    quint16 m_port = 0;
};

bool finishes(HttpExchange* exchange)
{
    return QTest::qWaitFor([exchange] { return !exchange->isRunning(); }, 10000);
}

} // namespace

class TestLocalHttp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void earlyAnswerToALargeBody();
    void deadline();
    void refusedConnection();
    void peerCheck_data();
    void peerCheck();
};

void TestLocalHttp::answers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("hangUp"); // the peer closes after the reply
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << false << 200
                            << QByteArray("ok");
    QTest::newRow("chunks")
        << QByteArray("HTTP/1.1 404 No\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nno\r\n0\r\n\r\n") << false
        << 404 << QByteArray("no");
    QTest::newRow("ended by the close")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\nall of it") << true << 200 << QByteArray("all of it");
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf") << true << 0
                               << QByteArray();
    QTest::newRow("a second reply behind")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\naHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb")
        << false << 0 << QByteArray();
    // More than a slice of the socket: read over many turns, and whole.
    QTest::newRow("a megabyte") << "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" +
                                       QByteArray(1 << 20, 'm')
                                << false << 200 << QByteArray(1 << 20, 'm');
}

void TestLocalHttp::answers()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, hangUp);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ScriptedPeer peer;
    LocalHttp http(peer.base());
    HttpExchange* exchange = http.send("POST", "/api/x?y=1", {{"X-Quib-Token", "t"}}, "{}", -1);

    QVERIFY(peer.accept());
    QVERIFY(peer.takeUntil("\r\n\r\n{}"));
    QCOMPARE(peer.received, QByteArray("POST /api/x?y=1 HTTP/1.1\r\nHost: 127.0.0.1:") +
                                QByteArray::number(peer.port()) +
                                "\r\nX-Quib-Token: t\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    peer.send(reply);
    if (hangUp)
        peer.hangUp();
    QVERIFY(finishes(exchange));
    QCOMPARE(exchange->status(), status);
    if (status != 0)
        QCOMPARE(exchange->body(), body);
    QVERIFY(!exchange->peerRefused());
}

void TestLocalHttp::earlyAnswerToALargeBody()
{
    // An answer that comes while the request is still going out is no answer to it, even
    // from a peer that takes everything it is sent.
    ScriptedPeer peer;
    LocalHttp http(peer.base());
    const QByteArray body(20 * 1024 * 1024, 'b');
    HttpExchange* exchange = http.send("POST", "/api/big", {}, body, -1);
    QVERIFY(peer.accept());
    QVERIFY(peer.takeUntil("\r\n\r\n"));
    peer.send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    QVERIFY(peer.takeToEnd());
    QVERIFY(!exchange->isRunning());
    QCOMPARE(exchange->status(), 0);
    QVERIFY(peer.received.size() < body.size());
}

void TestLocalHttp::deadline()
{
    ScriptedPeer peer;
    LocalHttp http(peer.base());
    HttpExchange* exchange = http.send("GET", "/api/status", {}, {}, 50);
    QVERIFY(peer.accept());
    // A peer that takes the request and never answers: the deadline ends it and hangs up.
    QVERIFY(peer.takeToEnd());
    QVERIFY(finishes(exchange));
    QCOMPARE(exchange->status(), 0);
}

void TestLocalHttp::refusedConnection()
{
    quint16 port;
    {
        ScriptedPeer gone;
        port = gone.port();
    }
    LocalHttp http(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    HttpExchange* exchange = http.send("GET", "/api/status", {}, {}, -1);
    QVERIFY(exchange->isRunning()); // ends on a later turn, once the caller listens
    QVERIFY(finishes(exchange));
    QCOMPARE(exchange->status(), 0);
    QVERIFY(!exchange->peerRefused());
}

void TestLocalHttp::peerCheck_data()
{
    QTest::addColumn<bool>("admitted");
    QTest::newRow("admitted") << true;
    QTest::newRow("turned down") << false;
}

void TestLocalHttp::peerCheck()
{
    QFETCH(bool, admitted);
    ScriptedPeer peer;
    LocalHttp http(peer.base());
    quint16 askedAbout = 0;
    const LocalHttp::PeerCheck admit = [&](int descriptor) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            askedAbout = ntohs(address.sin_port);
        return admitted;
    };
    HttpExchange* exchange = http.send("GET", "/api/status", {{"X-Quib-Token", "secret"}}, {}, -1,
                                       HttpResponseParser::maxBodyBytes, admit);
    QVERIFY(peer.accept());
    if (admitted) {
        QVERIFY(peer.takeUntil("\r\n\r\n"));
        peer.send("HTTP/1.1 204 No Content\r\n\r\n");
    } else {
        // Asked about this very connection, and hung up without a byte.
        QVERIFY(peer.takeToEnd());
        QCOMPARE(peer.received, QByteArray());
    }
    QVERIFY(finishes(exchange));
    QCOMPARE(askedAbout, peer.port());
    QCOMPARE(exchange->status(), admitted ? 204 : 0);
    QCOMPARE(exchange->peerRefused(), !admitted);
    QCOMPARE(peer.received.contains("secret"), admitted);
}

QUIB_TEST_GUILESS_MAIN(TestLocalHttp)
#include "tst_localhttp.moc"
