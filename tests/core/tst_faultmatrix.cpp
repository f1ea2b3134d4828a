// Every endpoint the model and the screens use, against a broken service: no answer, a
// body cut short, an HTML error page, garbage, null, an empty array, a huge body (10 MB
// where the client polls) and a 401 that never ends. Each call must come back (no hang past its time-out)
// with the failure its caller shows, or with its quiet "none", and never crash.
//
// Then a service that breaks HTTP itself: a late reply to an earlier request, two
// replies to one, an answer before the request came whole, a close without answer, a
// flood of tiny chunks, a status far over its size. A reply is taken only for the
// request it answers, and nothing is sent twice.

#include "common/awaittask.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "core/account.h"
#include "core/appsrecords.h"
#include "core/gamesrecords.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "core/splitrecords.h"
#include "core/status.h"
#include "model/tunnelfacet.h"
#include "notices/notice.h"
#include "overlay/statuspoller.h"
#include "support/doctorrecords.h"
#include "support/lanproxy.h"
#include "support/supportrecords.h"

#include <QCoroSignal>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

Q_DECLARE_METATYPE(const Endpoint*)

namespace {
enum class Answer;
}
Q_DECLARE_METATYPE(Answer)

namespace {

// How a call ended.
enum class End { Value, None, Decode, NoAnswer, TooLong, Refused };

struct Outcome
{
    End end = End::Value;
    QString message; // of a refusal
};

// A call to an entry, with the time limit the test gives it in place of the entry's own.
using Call = std::function<QCoro::Task<Outcome>(Core&, double timeout)>;

// A JSON request decoded as T, the record its caller reads.
template <class T, class Body>
QCoro::Task<Outcome> readAs(Core& core, Endpoint entry, QString query, Body body, double timeout)
{
    Outcome out;
    try {
        T value = co_await core.send<T>(entry.methodName(), entry.target(query), std::move(body), timeout,
                                        false, entry.maxReply);
        if constexpr (json::IsOptional<T>::value)
            out.end = value ? End::Value : End::None;
    } catch (const APIError& e) {
        out.end = e.message == Core::noAnswerText  ? End::NoAnswer
                  : e.message == Core::tooLongText ? End::TooLong
                                                   : End::Refused;
        out.message = e.message;
    } catch (const DecodeError&) {
        out.end = End::Decode;
    }
    co_return out;
}

// A raw GET, read by the screen itself.
QCoro::Task<Outcome> readRaw(Core& core, Endpoint entry, QString query, double timeout)
{
    const std::optional<QByteArray> body = co_await core.data(entry.target(query), timeout, entry.maxReply);
    co_return Outcome{body ? End::Value : End::None, {}};
}

// The overlay's own poller, on the same service and token: a JSON object or none. It
// keeps its entry's time limit.
QCoro::Task<Outcome> readAsOverlay(QUrl base, QString tokenPath)
{
    overlay::StatusPoller poller(base.host() + QLatin1Char(':') + QString::number(base.port()), tokenPath);
    std::optional<std::optional<QJsonObject>> answer;
    QObject::connect(&poller, &overlay::StatusPoller::answered, &poller,
                     [&answer](const std::optional<QJsonObject>& reply) { answer = reply; });
    poller.poll();
    if (!answer)
        co_await qCoro(&poller, &overlay::StatusPoller::answered);
    co_return Outcome{answer && *answer ? End::Value : End::None, {}};
}

// The records some callers read privately: each has required members, so what fails
// for them fails the same way for this stand-in.
using PrivateRecord = LoginResult;

// How a row's reply is read; what a broken service does to the call follows from it.
enum class Read {
    Plain,    // a record; a null body is a decoding failure
    Optional, // a record or null
    Ignored,  // any JSON value
    Raw,      // the bytes of a 2xx reply, decoded by the screen
    Overlay,  // the overlay's poller
};

struct Row
{
    const char* name;
    const Endpoint* entry;
    Read read;
    Call call;
    qsizetype cap; // the most bytes the reader takes
};

// One row per entry of the table: the record the entry's caller reads, and how.
template <class T> Row sendAs(const char* name, const Endpoint& entry, QString query = {})
{
    const Read read = json::IsOptional<T>::value                ? Read::Optional
                      : std::is_same_v<T, TunnelFacet::Ignored> ? Read::Ignored
                                                                : Read::Plain;
    const Call call = [entry, query](Core& core, double timeout) {
        if (QByteArrayView(entry.method) == "GET")
            return readAs<T>(core, entry, query, Core::NoBody{}, timeout);
        return readAs<T>(core, entry, query, QJsonObject{}, timeout);
    };
    return {name, &entry, read, call, std::min(entry.maxReply, replyCap<T>())};
}

Row rawOf(const char* name, const Endpoint& entry, QString query = {})
{
    const Call call = [entry, query](Core& core, double timeout) {
        return readRaw(core, entry, query, timeout);
    };
    return {name, &entry, Read::Raw, call, entry.maxReply};
}

Row asOverlay(const char* name, const Endpoint& entry)
{
    const Call call = [](Core& core, double) { return readAsOverlay(core.base(), core.tokenPath()); };
    return {name, &entry, Read::Overlay, call, overlay::StatusPoller::maxReplyBytes};
}

#define ENTRY(e) #e, Endpoints::e

const QList<Row>& rows()
{
    static const QList<Row> list{
        sendAs<std::optional<Status>>(ENTRY(status)),
        asOverlay(ENTRY(overlayStatus)),
        sendAs<ProfilesBody>(ENTRY(profiles), "refresh=1"),
        sendAs<ProbeBody>(ENTRY(probe)),
        sendAs<TunnelFacet::Ignored>(ENTRY(connect)),
        sendAs<TunnelFacet::Ignored>(ENTRY(disconnect)),
        rawOf(ENTRY(own)),

        sendAs<std::optional<Settings>>(ENTRY(settings)),
        sendAs<Settings>(ENTRY(settingsWrite)),
        sendAs<SettingsLan>(ENTRY(lanSettings)),
        sendAs<SettingsLan>(ENTRY(lanSettingsWrite)),
        sendAs<std::optional<PolicyInfo>>(ENTRY(policy)),
        sendAs<std::optional<PolicyRules>>(ENTRY(splitPolicy)),
        sendAs<std::optional<PolicyInfo>>(ENTRY(policyReset)),
        sendAs<OkBody>(ENTRY(reset)),
        sendAs<OkBody>(ENTRY(telemetry)),
        sendAs<OverridesBody>(ENTRY(overrides)),
        sendAs<OverridesBody>(ENTRY(overridesImport)),
        sendAs<OverridesBody>(ENTRY(overridesClear)),

        sendAs<LoginResult>(ENTRY(login)),
        sendAs<PrivateRecord>(ENTRY(codeRequest)),
        sendAs<LoginResult>(ENTRY(codeVerify)),
        sendAs<std::optional<DeviceLogin>>(ENTRY(deviceLoginStart)),
        sendAs<PrivateRecord>(ENTRY(deviceLoginPoll)),
        sendAs<DeviceLoginInfo>(ENTRY(deviceLoginInfo)),
        sendAs<OkBody>(ENTRY(deviceLoginApprove)),
        sendAs<std::optional<PrivateRecord>>(ENTRY(siteHosts)),
        sendAs<PrivateRecord>(ENTRY(signupAnonymous)),
        sendAs<LoginResult>(ENTRY(logout)),
        sendAs<PrivateRecord>(ENTRY(accountDelete)),
        sendAs<std::optional<PrivateRecord>>(ENTRY(cabinetLink), "to=pay"),
        sendAs<DevicesBody>(ENTRY(devices)),
        sendAs<DevicesBody>(ENTRY(deviceRemove)),
        sendAs<Referral>(ENTRY(referral)),

        sendAs<std::optional<NoticesBody>>(ENTRY(notices)),
        sendAs<OkBody>(ENTRY(noticesDismiss)),
        sendAs<OkBody>(ENTRY(noticesClear)),
        sendAs<OkBody>(ENTRY(noticesSeen)),
        sendAs<BugResult>(ENTRY(bugReport)),
        sendAs<std::optional<BugResult>>(ENTRY(crashDismiss)),
        sendAs<ChatState>(ENTRY(supportChat)),
        sendAs<ChatSent>(ENTRY(supportSend)),
        sendAs<OkBody>(ENTRY(supportHuman)),
        sendAs<SupportCode>(ENTRY(supportCode)),
        sendAs<std::optional<DoctorReport>>(ENTRY(doctor)),
        sendAs<DoctorFixResult>(ENTRY(doctorFix)),

        rawOf(ENTRY(connections)),
        rawOf(ENTRY(history)),
        sendAs<OkBody>(ENTRY(historyClear)),
        sendAs<std::optional<SplitState>>(ENTRY(split)),
        sendAs<SplitState>(ENTRY(splitWrite)),
        sendAs<std::optional<SplitState>>(ENTRY(gamesSplit)),
        sendAs<DesktopAppsBody>(ENTRY(apps)),
        sendAs<DesktopAppsBody>(ENTRY(appsRescan), "refresh=1"),
        sendAs<DesktopAppsBody>(ENTRY(appsWrite)),
        rawOf(ENTRY(appIcon), "id=browser"),
        rawOf(ENTRY(gameIcon), "id=arena"),
        sendAs<std::optional<GamesState>>(ENTRY(games)),
        sendAs<std::optional<GamesState>>(ENTRY(gamesRescan), "refresh=1"),
        sendAs<std::optional<GamesState>>(ENTRY(gamesSwitch)),
    };
    return list;
}

#undef ENTRY

// The reads the client repeats while a screen is open.
bool polled(const Endpoint* entry)
{
    static const QList<const Endpoint*> again{
        &Endpoints::status,      &Endpoints::overlayStatus, &Endpoints::notices, &Endpoints::own,
        &Endpoints::connections, &Endpoints::history,       &Endpoints::split,   &Endpoints::gamesSplit,
        &Endpoints::supportChat, &Endpoints::games};
    return again.contains(entry);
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
constexpr double silentTimeout = 0.05;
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
    qint64 flooded = 0;  // bytes of tiny chunks handed to the system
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
        case Answer::Real:
            socket->write(reply(realBody));
            break;
        case Answer::LateToEarlier:
            // Just after the next request came: on a kept connection, this is where it
            // would go out, and the late reply would be read as its answer.
            if (m_first && m_first->state() == QAbstractSocket::ConnectedState) {
                m_first->write(stale());
                m_first->flush();
            }
            socket->write(reply(realBody));
            break;
        case Answer::Early:
            break; // answered on connecting
        case Answer::StaleFirst:
            socket->write(stale() + reply(realBody));
            break;
        case Answer::Close:
            socket->disconnectFromHost();
            break;
        case Answer::TinyChunks: {
            socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // More as the client takes them, until it goes away.
            static const QByteArray piece = QByteArray("1\r\n{\r\n").repeated(16 * 1024);
            const auto more = [this, socket] {
                if (socket->bytesToWrite() < piece.size() &&
                    socket->state() == QAbstractSocket::ConnectedState) {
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

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyEntryHasARow();
    void brokenService_data();
    void brokenService();
    void brokenProtocol_data();
    void brokenProtocol();
};

void TestFaultMatrix::everyEntryHasARow()
{
    // A new entry needs a row here, and a row an entry that the table lists.
    for (qsizetype i = 0; i < qsizetype(std::size(Endpoints::all)); ++i) {
        const Endpoint* entry = Endpoints::all[i];
        const bool covered =
            std::any_of(rows().begin(), rows().end(), [entry](const Row& r) { return r.entry == entry; });
        QVERIFY2(covered, qPrintable(QStringLiteral("entry %1 (%2 %3, %4 s) has no row")
                                         .arg(i)
                                         .arg(entry->methodName(), entry->target())
                                         .arg(entry->timeout)));
    }
    for (const Row& r : rows())
        QVERIFY2(std::find(std::begin(Endpoints::all), std::end(Endpoints::all), r.entry) !=
                     std::end(Endpoints::all),
                 r.name);
}

void TestFaultMatrix::brokenService_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<FakeService::Reply>("reply");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");

    FakeService::Reply html =
        FakeService::Reply::json("<html><body>500 Internal Server Error</body></html>", 500);
    html.contentType = "text/html";
    const QString noAnswer = Core::noAnswerText;

    for (int i = 0; i < rows().size(); ++i) {
        const Row& r = rows().at(i);
        const bool raw = r.read == Read::Raw;
        const bool overlay = r.read == Read::Overlay;
        const bool ignored = r.read == Read::Ignored;
        // Readers that show nothing for a failure: it ends as none.
        const bool quiet = raw || overlay;
        const int failed = int(quiet ? End::None : End::NoAnswer);
        const QString failedText = quiet ? QString() : noAnswer;
        // A 2xx body that is not the record: the caller's decoding failure, or as it came
        // for a raw read (the screen decodes it), or nothing at all for an ignored answer;
        // the overlay takes nothing but a JSON object.
        const int notTheRecord = int(overlay ? End::None : raw || ignored ? End::Value : End::Decode);
        const int nullBody = int(overlay                    ? End::None
                                 : raw || ignored           ? End::Value
                                 : r.read == Read::Optional ? End::None
                                                            : End::Decode);
        const auto row = [&](const char* fault) -> QTestData& {
            return QTest::addRow("%s: %s", r.name, fault) << i;
        };

        row("never answers") << FakeService::Reply::never() << failed << failedText << 1;
        row("body cut short") << FakeService::Reply::cutShort(statusJson()) << failed << failedText << 1;
        row("500 with HTML") << html << int(quiet ? End::None : End::Refused)
                             << (quiet ? QString() : "Ошибка 500") << 1;
        // Text that is no JSON at all fails even where the answer is not read.
        row("garbage") << FakeService::Reply::json("\x01{garbage]]")
                       << int(raw       ? End::Value
                              : overlay ? End::None
                                        : End::Decode)
                       << QString() << 1;
        row("null") << FakeService::Reply::json("null") << nullBody << QString() << 1;
        row("empty array") << FakeService::Reply::json("[]") << notTheRecord << QString() << 1;
        // A reply over what its reader takes is not read: the caller says it is too long.
        const QByteArray huge = hugeBody(polled(r.entry));
        const bool overCap = huge.size() > r.cap;
        const int tooLong = int(quiet ? End::None : End::TooLong);
        const QString tooLongText = quiet ? QString() : Core::tooLongText;
        row("huge body") << FakeService::Reply::json(huge) << (overCap ? tooLong : notTheRecord)
                         << (overCap ? tooLongText : QString()) << 1;
        // A raw read never retries; a JSON request retries once, then takes the 401 as a
        // refusal; the overlay shows any JSON object, whatever its status.
        row("401 forever") << FakeService::Reply::json(R"({"error":"неверный или отозванный токен"})", 401)
                           << int(raw       ? End::None
                                  : overlay ? End::Value
                                            : End::Refused)
                           << (quiet ? QString() : QStringLiteral("неверный или отозванный токен"))
                           << (quiet ? 1 : 2);
    }
}

void TestFaultMatrix::brokenService()
{
    QFETCH(int, row);
    QFETCH(FakeService::Reply, reply);
    QFETCH(int, end);
    QFETCH(QString, message);
    QFETCH(int, requests);
    const Row& r = rows().at(row);
    const QByteArray method(r.entry->method);
    const QString path = QString::fromLatin1(r.entry->path);

    ServiceFixture f;
    f.service.on(method, path, reply);
    const Outcome out = awaitTask(r.call(*f.core, reply.hang ? silentTimeout : replyTimeout));
    QCOMPARE(int(out.end), end);
    QCOMPARE(out.message, message);
    // A silent service's short deadline may pass before a loaded machine has the request
    // out: then the service never saw it. Whatever the speed, nothing is sent again.
    const int reached = f.service.count(method, path);
    if (reply.hang)
        QVERIFY2(reached <= requests, QByteArray::number(reached));
    else
        QCOMPARE(reached, requests);
}

void TestFaultMatrix::brokenProtocol_data()
{
    QTest::addColumn<const Endpoint*>("entry");
    QTest::addColumn<bool>("staleWhileIdle"); // a late reply comes between the two requests
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<qsizetype>("size"); // of the reply announced, or of the request's body
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("sent"); // times the request under test reached the service

    const Endpoint* status = &Endpoints::status;
    const Endpoint* connect = &Endpoints::connect;
    const int value = int(End::Value);
    const int noAnswer = int(End::NoAnswer);
    const int tooLong = int(End::TooLong);
    const qsizetype cap = Status::maxReplyBytes;
    const qsizetype none = 0;
    const auto row = [](const char* name, const Endpoint* entry, bool idle, Answer answer, qsizetype size,
                        int end,
                        int sent) { QTest::newRow(name) << entry << idle << answer << size << end << sent; };

    // A late reply to the first request goes to its connection, never to the next one's.
    row("late reply while idle, status", status, true, Answer::Real, none, value, 1);
    row("late reply while idle, connect", connect, true, Answer::Real, none, value, 1);
    row("late reply as the next request goes out, status", status, false, Answer::LateToEarlier, none, value,
        1);
    row("late reply as the next request goes out, connect", connect, false, Answer::LateToEarlier, none,
        value, 1);
    // Two replies to one request: which is the answer cannot be told.
    row("two replies to one request, status", status, false, Answer::StaleFirst, none, noAnswer, 1);
    row("two replies to one request, connect", connect, false, Answer::StaleFirst, none, noAnswer, 1);
    // An answer that came before the request did answers something else; the service
    // never read the request.
    row("answer before the request went out whole", connect, false, Answer::Early, 16 * 1024 * 1024, noAnswer,
        0);
    row("connection closed unanswered, status", status, false, Answer::Close, none, noAnswer, 1);
    row("connection closed unanswered, connect", connect, false, Answer::Close, none, noAnswer, 1);
    row("1-byte chunk flood, status", status, false, Answer::TinyChunks, none, tooLong, 1);
    row("status over its cap", status, false, Answer::Sized, cap + 1, tooLong, 1);
    row("status of 42 MB", status, false, Answer::Sized, qsizetype(42) * 1024 * 1024, tooLong, 1);
    row("status at its cap", status, false, Answer::Real, cap, value, 1);
    // Each entry takes what its reply can hold: a list has room for far more than the
    // service keeps, a record for far more than one.
    const Endpoint* profiles = &Endpoints::profiles;
    const Endpoint* referral = &Endpoints::referral;
    row("server list over its cap", profiles, false, Answer::Real, profiles->maxReply + 1, tooLong, 1);
    row("server list at its cap", profiles, false, Answer::Real, profiles->maxReply, value, 1);
    row("record over its cap", referral, false, Answer::Real, referral->maxReply + 1, tooLong, 1);
    row("record at its cap", referral, false, Answer::Real, referral->maxReply, value, 1);
}

void TestFaultMatrix::brokenProtocol()
{
    QFETCH(const Endpoint*, entry);
    QFETCH(bool, staleWhileIdle);
    QFETCH(Answer, answer);
    QFETCH(qsizetype, size);
    QFETCH(int, end);
    QFETCH(int, sent);

    RawService service;
    service.answer = answer;
    service.size = size;
    const bool isStatus = entry == &Endpoints::status;
    service.realBody = isStatus ? statusJson() : QByteArray("{}");
    if (isStatus && answer == Answer::Real && size > 0) // a report padded to exactly `size`
        service.realBody =
            statusJson(R"("pad":")" + QByteArray(size - statusJson(R"("pad":"")").size(), 'x') + '"');
    else if (answer == Answer::Real && size > 0)
        service.realBody = R"({"pad":")" + QByteArray(size - 10, 'x') + R"("})";
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token);
    Core core(service.base(), tokenFile.path());

    QVERIFY(awaitTask(core.send<Status>(Endpoints::status.methodName(), Endpoints::status.target(),
                                        Core::NoBody{}, replyTimeout))
                .loggedIn);
    if (staleWhileIdle)
        service.writeToAll(RawService::stale());
    service.requests.clear();

    const QJsonObject body =
        answer == Answer::Early ? QJsonObject{{"pad", QString(size, u'x')}} : QJsonObject{};
    if (isStatus && end == int(End::Value)) {
        // The answer, never the stale report.
        QVERIFY(
            awaitTask(core.send<Status>(entry->methodName(), entry->target(), Core::NoBody{}, replyTimeout))
                .loggedIn);
    } else {
        const bool get = QByteArrayView(entry->method) == "GET";
        const Outcome out =
            awaitTask(isStatus ? readAs<Status>(core, *entry, {}, Core::NoBody{}, replyTimeout)
                      : get    ? readAs<TunnelFacet::Ignored>(core, *entry, {}, Core::NoBody{}, replyTimeout)
                               : readAs<TunnelFacet::Ignored>(core, *entry, {}, body, replyTimeout));
        QCOMPARE(int(out.end), end);
        QCOMPARE(out.message, end == int(End::NoAnswer)  ? Core::noAnswerText
                              : end == int(End::TooLong) ? Core::tooLongText
                                                         : QString());
    }
    QCOMPARE(service.requests.count(QByteArray(entry->method) + ' ' + entry->path), sent);
    // Each request on a connection of its own, and none made again.
    QCOMPARE(service.connections, 2);
    // A flood is left long before its end: the client reads no further than its cap.
    QVERIFY2(service.flooded < 32 * 1024 * 1024, QByteArray::number(service.flooded));
}

QUIB_TEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
