// Every endpoint the model and the screens use, against a broken service: no answer, a
// body cut short, an HTML error page, garbage, null, an empty array, a huge body (10 MB
// where the client polls) and a 401 that never ends. Each call must come back (no hang past its time-out) with the
// failure its caller shows, or with its quiet "none", and never crash.
//
// Then a service that breaks HTTP itself: a late reply to an earlier request, two
// replies to one, an answer before the request came whole, a close without answer, a
// flood of tiny chunks, a status far over its size. A reply is taken only for the
// request it answers, and nothing is sent twice.

#include "common/awaittask.h"
#include "common/testsupport.h"
#include "core/account.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "core/status.h"
#include "core/appsrecords.h"
#include "core/gamesrecords.h"
#include "model/appmodel.h"
#include "notices/notice.h"
#include "support/doctorrecords.h"
#include "support/supportrecords.h"
#include "core/splitrecords.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

Q_DECLARE_METATYPE(FakeService::Reply)

namespace {
enum class Answer;
}
Q_DECLARE_METATYPE(Answer)

namespace {

// How a call ended.
enum class End { Value, None, Decode, NoAnswer, Refused };

struct Outcome
{
    End end = End::Value;
    QString message; // of a refusal
};

using Call = std::function<QCoro::Task<Outcome>(Core&, double)>;

// A JSON request decoded as the record its caller reads; a POST carries `body`.
template <class T>
Call sendAs(QString method, QString path, QJsonObject body = {})
{
    return [method, path, body](Core& core, double timeout) -> QCoro::Task<Outcome> {
        Outcome out;
        try {
            std::optional<T> value;
            if (method == u"GET")
                value = co_await core.send<T>(method, path, Core::NoBody{}, timeout);
            else
                value = co_await core.send<T>(method, path, body, timeout);
            if constexpr (json::IsOptional<T>::value)
                out.end = *value ? End::Value : End::None;
        } catch (const APIError& e) {
            out.end = e.message == Core::noAnswerText ? End::NoAnswer : End::Refused;
            out.message = e.message;
        } catch (const DecodeError&) {
            out.end = End::Decode;
        }
        co_return out;
    };
}

// A raw GET, read by the screen itself.
Call dataOf(QString path)
{
    return [path](Core& core, double timeout) -> QCoro::Task<Outcome> {
        const std::optional<QByteArray> body = co_await core.data(path, timeout);
        co_return Outcome{body ? End::Value : End::None, {}};
    };
}

// The records some callers read privately: each has required members, so what fails
// for them fails the same way for this stand-in.
using PrivateRecord = LoginResult;

struct Endpoint
{
    const char* name;
    QByteArray method;
    QString path;
    Call call;
    enum Kind { Plain, Optional, Ignored, Raw } kind;
};

const QList<Endpoint>& endpoints()
{
    static const QList<Endpoint> list{
        {"status", "GET", "/api/status", sendAs<std::optional<Status>>("GET", "/api/status"), Endpoint::Optional},
        {"settings", "GET", "/api/settings", sendAs<std::optional<Settings>>("GET", "/api/settings"), Endpoint::Optional},
        {"settings write", "POST", "/api/settings", sendAs<Settings>("POST", "/api/settings"), Endpoint::Plain},
        {"policy", "GET", "/api/policy", sendAs<std::optional<PolicyInfo>>("GET", "/api/policy"), Endpoint::Optional},
        {"policy rules", "GET", "/api/policy", sendAs<std::optional<PolicyRules>>("GET", "/api/policy"), Endpoint::Optional},
        {"policy reset", "POST", "/api/policy/reset", sendAs<std::optional<PolicyInfo>>("POST", "/api/policy/reset"),
         Endpoint::Optional},
        {"reset", "POST", "/api/reset", sendAs<OkBody>("POST", "/api/reset"), Endpoint::Plain},
        {"bug report", "POST", "/api/bugreport", sendAs<std::optional<BugResult>>("POST", "/api/bugreport"), Endpoint::Optional},
        {"profiles", "GET", "/api/profiles", sendAs<ProfilesBody>("GET", "/api/profiles"), Endpoint::Plain},
        {"probe", "GET", "/api/probe", sendAs<ProbeBody>("GET", "/api/probe"), Endpoint::Plain},
        {"connect", "POST", "/api/connect", sendAs<AppModel::Ignored>("POST", "/api/connect"), Endpoint::Ignored},
        {"disconnect", "POST", "/api/disconnect", sendAs<AppModel::Ignored>("POST", "/api/disconnect"), Endpoint::Ignored},
        {"login", "POST", "/api/login", sendAs<LoginResult>("POST", "/api/login"), Endpoint::Plain},
        {"code verify", "POST", "/api/login-code/verify", sendAs<LoginResult>("POST", "/api/login-code/verify"), Endpoint::Plain},
        {"code request", "POST", "/api/login-code/request", sendAs<PrivateRecord>("POST", "/api/login-code/request"),
         Endpoint::Plain},
        {"device start", "POST", "/api/login-device/start",
         sendAs<std::optional<DeviceLogin>>("POST", "/api/login-device/start"), Endpoint::Optional},
        {"device poll", "POST", "/api/login-device/poll", sendAs<PrivateRecord>("POST", "/api/login-device/poll"),
         Endpoint::Plain},
        {"anonymous signup", "POST", "/api/signup/anon", sendAs<PrivateRecord>("POST", "/api/signup/anon"), Endpoint::Plain},
        {"logout", "POST", "/api/logout", sendAs<LoginResult>("POST", "/api/logout"), Endpoint::Plain},
        {"account delete", "POST", "/api/account/delete", sendAs<PrivateRecord>("POST", "/api/account/delete"), Endpoint::Plain},
        {"cabinet link", "GET", "/api/cabinet-link", sendAs<std::optional<PrivateRecord>>("GET", "/api/cabinet-link?to=pay"),
         Endpoint::Optional},
        {"notices", "GET", "/api/notices", sendAs<std::optional<NoticesBody>>("GET", "/api/notices"), Endpoint::Optional},
        {"notices dismiss", "POST", "/api/notices/dismiss", sendAs<OkBody>("POST", "/api/notices/dismiss"), Endpoint::Plain},
        {"notices clear", "POST", "/api/notices/clear", sendAs<OkBody>("POST", "/api/notices/clear"), Endpoint::Plain},
        {"notices seen", "POST", "/api/notices/seen", sendAs<OkBody>("POST", "/api/notices/seen"), Endpoint::Plain},
        {"split", "GET", "/api/split", sendAs<std::optional<SplitState>>("GET", "/api/split"), Endpoint::Optional},
        {"split write", "POST", "/api/split", sendAs<SplitState>("POST", "/api/split"), Endpoint::Plain},
        {"history clear", "POST", "/api/history/clear", sendAs<OkBody>("POST", "/api/history/clear"), Endpoint::Plain},
        {"devices", "GET", "/api/devices", sendAs<DevicesBody>("GET", "/api/devices"), Endpoint::Plain},
        {"device remove", "POST", "/api/devices/remove", sendAs<DevicesBody>("POST", "/api/devices/remove"),
         Endpoint::Plain},
        {"referral", "GET", "/api/referral", sendAs<Referral>("GET", "/api/referral"), Endpoint::Plain},
        {"telemetry", "POST", "/api/telemetry", sendAs<OkBody>("POST", "/api/telemetry"), Endpoint::Plain},
        {"overrides", "GET", "/api/overrides", sendAs<OverridesBody>("GET", "/api/overrides"), Endpoint::Plain},
        {"overrides import", "POST", "/api/overrides/import", sendAs<OverridesBody>("POST", "/api/overrides/import"),
         Endpoint::Plain},
        {"overrides clear", "POST", "/api/overrides/clear", sendAs<OverridesBody>("POST", "/api/overrides/clear"),
         Endpoint::Plain},
        {"support chat", "GET", "/api/support/chat", sendAs<ChatState>("GET", "/api/support/chat"), Endpoint::Plain},
        {"support send", "POST", "/api/support/chat", sendAs<ChatSent>("POST", "/api/support/chat"), Endpoint::Plain},
        {"support human", "POST", "/api/support/human", sendAs<OkBody>("POST", "/api/support/human"), Endpoint::Plain},
        {"support code", "GET", "/api/support/code", sendAs<SupportCode>("GET", "/api/support/code"), Endpoint::Plain},
        {"doctor", "GET", "/api/doctor", sendAs<std::optional<DoctorReport>>("GET", "/api/doctor"), Endpoint::Optional},
        {"doctor fix", "POST", "/api/doctor/fix", sendAs<DoctorFixResult>("POST", "/api/doctor/fix"), Endpoint::Plain},
        {"games", "GET", "/api/games", sendAs<std::optional<GamesState>>("GET", "/api/games"), Endpoint::Optional},
        {"games switch", "POST", "/api/games", sendAs<std::optional<GamesState>>("POST", "/api/games"),
         Endpoint::Optional},
        {"apps", "GET", "/api/apps", sendAs<DesktopAppsBody>("GET", "/api/apps"), Endpoint::Plain},
        {"apps write", "POST", "/api/apps", sendAs<DesktopAppsBody>("POST", "/api/apps"), Endpoint::Plain},
        {"app icon", "GET", "/api/apps/icon", dataOf("/api/apps/icon?id=browser"), Endpoint::Raw},
        {"game icon", "GET", "/api/games/icon", dataOf("/api/games/icon?id=arena"), Endpoint::Raw},
        {"device info", "POST", "/api/login-device/info", sendAs<DeviceLoginInfo>("POST", "/api/login-device/info"),
         Endpoint::Plain},
        {"device approve", "POST", "/api/login-device/approve", sendAs<OkBody>("POST", "/api/login-device/approve"),
         Endpoint::Plain},
        {"site hosts", "GET", "/api/site-hosts", sendAs<std::optional<PrivateRecord>>("GET", "/api/site-hosts"),
         Endpoint::Optional},
        {"own servers", "GET", "/api/own", dataOf("/api/own"), Endpoint::Raw},
        {"connections", "GET", "/api/connections", dataOf("/api/connections"), Endpoint::Raw},
        {"history", "GET", "/api/history", dataOf("/api/history"), Endpoint::Raw},
    };
    return list;
}

// 10 MB for the endpoints read again and again, 1 MB for the rest: the path through the
// client is the same, and the whole table stays quick under the sanitizers.
QByteArray hugeBody(bool polled)
{
    static const QByteArray big = "\"" + QByteArray(10 * 1024 * 1024, 'a') + "\"";
    static const QByteArray large = "\"" + QByteArray(1024 * 1024, 'a') + "\"";
    return polled ? big : large;
}

// The time-out of a call to a silent service, which must end it; every other call gets
// the longest time-out the client uses, so a slow machine never turns a reply into none.
constexpr double silentTimeout = 0.4;
constexpr double replyTimeout = 200;

// How the service answers the request under test.
enum class Answer {
    Real,          // as it should
    LateToEarlier, // first a late reply on the connection that carried the first request
    StaleFirst,    // a stale reply, then the real one, in one write
    Early,         // the real reply at once, before reading any of the request
    Close,         // closes the connection without a byte of answer
    TinyChunks,    // an endless body of 1-byte chunks
    Sized,         // a head announcing `size` bytes, then a trickle of them
};

// A service that speaks raw HTTP, keeping its connections open. Requests are logged by
// "METHOD /path"; the first one is answered as it should be, every later one by `answer`
// once, and as it should be again after that.
class RawService
{
public:
    RawService()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                m_open.append(socket);
                if (++connections == 2 && answer == Answer::Early) {
                    // Reads nothing, and takes little: the client cannot have sent a
                    // large request whole before this answer comes.
                    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
                    socket->write(reply(realBody));
                    continue;
                }
                QObject::connect(socket, &QTcpSocket::readyRead, &m_server, [this, socket] { read(socket); });
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    Answer answer = Answer::Real;
    qsizetype size = 0; // announced by Sized
    QByteArray realBody;
    QList<QByteArray> requests;
    qint64 flooded = 0; // bytes of tiny chunks handed to the system
    int connections = 0; // made by the client

    static QByteArray reply(const QByteArray& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }
    static QByteArray stale() { return reply(statusJson(R"("loggedIn":false)")); }

    // Writes to every connection still open, as a service that answers late does.
    void writeToAll(const QByteArray& bytes)
    {
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_open))
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(bytes);
                socket->flush();
            }
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            buffer.remove(0, end + 4 + length);
            requests.append(head.left(head.indexOf(" HTTP/")));
            respond(socket);
        }
    }

    void respond(QTcpSocket* socket)
    {
        // The first request always gets a status report, on a connection kept open.
        if (++m_seen == 1) {
            m_first = socket;
            socket->write(reply(statusJson()));
            return;
        }
        const Answer now = m_seen == 2 ? answer : Answer::Real;
        switch (now) {
        case Answer::Real: socket->write(reply(realBody)); break;
        case Answer::LateToEarlier:
            // Just after the next request came: on a kept connection, this is where it
            // would go out, and the late reply would be read as its answer.
            if (m_first && m_first->state() == QAbstractSocket::ConnectedState) {
                m_first->write(stale());
                m_first->flush();
            }
            socket->write(reply(realBody));
            break;
        case Answer::Early: break; // answered on connecting
        case Answer::StaleFirst: socket->write(stale() + reply(realBody)); break;
        case Answer::Close: socket->disconnectFromHost(); break;
        case Answer::TinyChunks: {
            socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // More as the client takes them, until it goes away.
            static const QByteArray piece = QByteArray("1\r\n{\r\n").repeated(16 * 1024);
            const auto more = [this, socket] {
                if (socket->bytesToWrite() < piece.size() && socket->state() == QAbstractSocket::ConnectedState) {
                    socket->write(piece);
                    flooded += piece.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            break;
        }
        case Answer::Sized:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n{");
            break;
        }
    }

    QTcpServer m_server;
    int m_seen = 0;
    QPointer<QTcpSocket> m_first;
    QList<QPointer<QTcpSocket>> m_open;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// The table's entry, told apart from the client's endpoint table outside this file.
using FaultEndpoint = Endpoint;

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void brokenService_data();
    void brokenService();
    void brokenProtocol_data();
    void brokenProtocol();
};

void TestFaultMatrix::brokenService_data()
{
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<FakeService::Reply>("reply");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");

    FakeService::Reply html = FakeService::Reply::json("<html><body>500 Internal Server Error</body></html>", 500);
    html.contentType = "text/html";
    const QString noAnswer = Core::noAnswerText;

    for (int i = 0; i < endpoints().size(); ++i) {
        const FaultEndpoint& e = endpoints().at(i);
        const bool raw = e.kind == FaultEndpoint::Raw;
        const bool ignored = e.kind == FaultEndpoint::Ignored;
        // A 2xx body that is not the record: the caller's decoding failure, or none for
        // a raw read (the screen decodes it), or nothing at all for an ignored answer.
        const int notTheRecord = int(raw || ignored ? End::Value : End::Decode);
        const int nullBody = int(raw || ignored ? End::Value : e.kind == FaultEndpoint::Optional ? End::None : End::Decode);
        const auto row = [&](const char* fault) -> QTestData& { return QTest::addRow("%s: %s", e.name, fault) << i; };

        row("never answers") << FakeService::Reply::never() << int(raw ? End::None : End::NoAnswer)
                             << (raw ? QString() : noAnswer) << 1;
        row("body cut short") << FakeService::Reply::cutShort(statusJson()) << int(raw ? End::None : End::NoAnswer)
                              << (raw ? QString() : noAnswer) << 1;
        row("500 with HTML") << html << int(raw ? End::None : End::Refused) << (raw ? QString() : "Ошибка 500") << 1;
        // Text that is no JSON at all fails even where the answer is not read.
        row("garbage") << FakeService::Reply::json("\x01{garbage]]") << int(raw ? End::Value : End::Decode) << QString()
                       << 1;
        row("null") << FakeService::Reply::json("null") << nullBody << QString() << 1;
        row("empty array") << FakeService::Reply::json("[]") << notTheRecord << QString() << 1;
        const bool polled = QStringList{"/api/status", "/api/notices", "/api/own", "/api/connections", "/api/history",
                                        "/api/split", "/api/support/chat", "/api/games"}
                                .contains(e.path);
        // A status report is small: a huge one is no answer, and is not read.
        const bool overCap = e.path == u"/api/status";
        row("huge body") << FakeService::Reply::json(hugeBody(polled)) << (overCap ? int(End::NoAnswer) : notTheRecord)
                         << (overCap ? noAnswer : QString()) << 1;
        // A raw read never retries; a JSON request retries once, then takes the 401 as a refusal.
        row("401 forever") << FakeService::Reply::json(R"({"error":"неверный или отозванный токен"})", 401)
                           << int(raw ? End::None : End::Refused)
                           << (raw ? QString() : QStringLiteral("неверный или отозванный токен")) << (raw ? 1 : 2);
    }
}

void TestFaultMatrix::brokenService()
{
    QFETCH(int, endpoint);
    QFETCH(FakeService::Reply, reply);
    QFETCH(int, end);
    QFETCH(QString, message);
    QFETCH(int, requests);
    const FaultEndpoint& e = endpoints().at(endpoint);

    ServiceFixture f;
    f.service.on(e.method, e.path, reply);
    const Outcome out = awaitTask(e.call(*f.core, reply.hang ? silentTimeout : replyTimeout));
    QCOMPARE(int(out.end), end);
    QCOMPARE(out.message, message);
    QCOMPARE(f.service.count(e.method, e.path), requests);
}

void TestFaultMatrix::brokenProtocol_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("staleWhileIdle"); // a late reply comes between the two requests
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<qsizetype>("size"); // of the reply announced, or of the request's body
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("sent"); // times the request under test reached the service

    const QString status = QStringLiteral("/api/status");
    const QString connect = QStringLiteral("/api/connect");
    const int value = int(End::Value);
    const int noAnswer = int(End::NoAnswer);
    const qsizetype cap = Status::maxReplyBytes;
    const qsizetype none = 0;
    const auto row = [](const char* name, const char* method, const QString& path, bool idle, Answer answer,
                        qsizetype size, int end, int sent) {
        QTest::newRow(name) << QByteArray(method) << path << idle << answer << size << end << sent;
    };

    // A late reply to the first request goes to its connection, never to the next one's.
    row("late reply while idle, status", "GET", status, true, Answer::Real, none, value, 1);
    row("late reply while idle, connect", "POST", connect, true, Answer::Real, none, value, 1);
    row("late reply as the next request goes out, status", "GET", status, false, Answer::LateToEarlier, none, value, 1);
    row("late reply as the next request goes out, connect", "POST", connect, false, Answer::LateToEarlier, none,
        value, 1);
    // Two replies to one request: which is the answer cannot be told.
    row("two replies to one request, status", "GET", status, false, Answer::StaleFirst, none, noAnswer, 1);
    row("two replies to one request, connect", "POST", connect, false, Answer::StaleFirst, none, noAnswer, 1);
    // An answer that came before the request did answers something else; the service
    // never read the request.
    row("answer before the request went out whole", "POST", connect, false, Answer::Early, 16 * 1024 * 1024,
        noAnswer, 0);
    row("connection closed unanswered, status", "GET", status, false, Answer::Close, none, noAnswer, 1);
    row("connection closed unanswered, connect", "POST", connect, false, Answer::Close, none, noAnswer, 1);
    row("1-byte chunk flood, status", "GET", status, false, Answer::TinyChunks, none, noAnswer, 1);
    row("status over its cap", "GET", status, false, Answer::Sized, cap + 1, noAnswer, 1);
    row("status of 42 MB", "GET", status, false, Answer::Sized, qsizetype(42) * 1024 * 1024, noAnswer, 1);
    row("status at its cap", "GET", status, false, Answer::Real, cap, value, 1);
}

void TestFaultMatrix::brokenProtocol()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, staleWhileIdle);
    QFETCH(Answer, answer);
    QFETCH(qsizetype, size);
    QFETCH(int, end);
    QFETCH(int, sent);

    RawService service;
    service.answer = answer;
    service.size = size;
    const bool isStatus = path == u"/api/status";
    service.realBody = isStatus ? statusJson() : QByteArray("{}");
    if (isStatus && answer == Answer::Real && size > 0) // a report padded to exactly `size`
        service.realBody = statusJson(R"("pad":")" + QByteArray(size - statusJson(R"("pad":"")").size(), 'x') + '"');
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token);
    Core core(service.base(), tokenFile.path());

    QVERIFY(awaitTask(core.send<Status>("GET", "/api/status", Core::NoBody{}, replyTimeout)).loggedIn);
    if (staleWhileIdle)
        service.writeToAll(RawService::stale());
    service.requests.clear();

    const QJsonObject body = answer == Answer::Early ? QJsonObject{{"pad", QString(size, u'x')}} : QJsonObject{};
    const Call call = isStatus ? sendAs<Status>("GET", path)
                               : sendAs<AppModel::Ignored>(QString::fromLatin1(method), path, body);
    if (isStatus && end == int(End::Value)) {
        // The answer, never the stale report.
        QVERIFY(awaitTask(core.send<Status>("GET", path, Core::NoBody{}, replyTimeout)).loggedIn);
    } else {
        const Outcome out = awaitTask(call(core, replyTimeout));
        QCOMPARE(int(out.end), end);
        QCOMPARE(out.message, end == int(End::NoAnswer) ? Core::noAnswerText : QString());
    }
    QCOMPARE(service.requests.count(method + ' ' + path.toLatin1()), sent);
    // Each request on a connection of its own, and none made again.
    QCOMPARE(service.connections, 2);
    // A flood is left long before its end: the client reads no further than its cap.
    QVERIFY2(service.flooded < 32 * 1024 * 1024, QByteArray::number(service.flooded));
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
