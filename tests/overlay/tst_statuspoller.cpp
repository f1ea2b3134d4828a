/*
 * Drives a StatusPoller against a fake service on loopback and checks what it asks, what token it
 * sends and what it hands on. A poll reads the token file, sends the token in a header to the
 * configured address and ends in the `answered` signal, which carries a JSON object or nothing.
 * Before each test or table row a new service and token file are set up, and afterwards the
 * QUIB_API variable is put back, since some tests change it for the whole process. Most checks go
 * through pollOnce(); those about overlapping polls connect to the signal themselves.
 */
#include "common/testmain.h"
#include "overlay/statuspoller.h"

#include "common/otheruserlistener.h"
#include "common/testsupport.h"
#include "platform/systemlog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

using overlay::StatusPoller;
using Answer = std::optional<QJsonObject>;

class TestStatusPoller : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sendsTrimmedTokenOnEveryPoll();
    void answers_data();
    void answers();
    void noTokenHidesWithoutAsking_data();
    void noTokenHidesWithoutAsking();
    void apiFromEnvironment_data();
    void apiFromEnvironment();
    void unusableAddressHidesWithoutAsking_data();
    void unusableAddressHidesWithoutAsking();
    void overlappingPollsAndDeadline();
    void lateOlderAnswerIsDropped_data();
    void lateOlderAnswerIsDropped();
    void redirectIsNotFollowed_data();
    void redirectIsNotFollowed();
    void listenerOfAnotherUserGetsNoToken();

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<TokenFile> m_token;
    // The value alone is not enough to restore the variable: qgetenv() gives an empty array both
    // for an unset variable and for an empty one.
    QByteArray m_savedApi;
    bool m_hadApi = false;
};

namespace {

QString apiOf(const FakeService& service)
{
    // Host and port without a scheme, the form QUIB_API has too. The service must be listening
    // already, which init() sees to.
    return QStringLiteral("127.0.0.1:%1").arg(service.port());
}

// Polls once and waits for that poll's answer.
Answer pollOnce(StatusPoller& poller)
{
    QList<Answer> answers;
    // Connected before poll(), so that an answer given during the call itself, with nothing asked,
    // is not missed.
    QObject::connect(&poller, &StatusPoller::answered, &poller,
                     [&answers](const Answer& a) { answers << a; });
    poller.poll();
    // The wait runs the event loop. QVERIFY cannot be used in a function that returns a value, so
    // a poll left without an answer ends the whole program.
    if (!QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000))
        qFatal("no answer");
    // The lambda refers to the local list. Left connected, it would write to a dead object at the
    // next answer of the same poller.
    QObject::disconnect(&poller, &StatusPoller::answered, &poller, nullptr);
    return answers.first();
}

} // namespace

void TestStatusPoller::init()
{
    m_service = std::make_unique<FakeService>();
    QVERIFY(m_service->listen());
    m_token = std::make_unique<TokenFile>();
    m_hadApi = qEnvironmentVariableIsSet("QUIB_API");
    m_savedApi = qgetenv("QUIB_API");
}

void TestStatusPoller::cleanup()
{
    // Qt Test calls this after a failed test too, so a changed address does not leak into the next
    // one.
    if (m_hadApi)
        qputenv("QUIB_API", m_savedApi);
    else
        qunsetenv("QUIB_API");
}

void TestStatusPoller::sendsTrimmedTokenOnEveryPoll()
{
    m_service->on(Endpoints::status, FakeService::Reply::json(R"({"connected":true})"));
    StatusPoller poller(apiOf(*m_service), m_token->path());

    // Blanks and line ends around the token are cut off: the header must carry just "first-token".
    m_token->write(" \tfirst-token\r\n");
    const Answer first = pollOnce(poller);
    QVERIFY(first);
    QCOMPARE(first->value("connected"), QJsonValue(true));

    // A new token is picked up by the next poll; an empty one is still sent.
    m_token->write("second-token");
    pollOnce(poller);
    m_token->write("\n");
    pollOnce(poller);

    // The fake lists the requests under Endpoints::status, though the path asked for is that of
    // Endpoints::overlayStatus.
    const auto requests = m_service->requests(Endpoints::status);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].path, QString::fromLatin1(Endpoints::overlayStatus.path));
    QCOMPARE(requests[0].header("X-Quib-Token"), QByteArray("first-token"));
    QCOMPARE(requests[1].header("X-Quib-Token"), QByteArray("second-token"));
    // Presence and value are checked apart: the file with only a line end gives a header that is
    // there but empty. A missing file is another case, where nothing is sent.
    QVERIFY(requests[2].hasHeader("X-Quib-Token"));
    QCOMPARE(requests[2].header("X-Quib-Token"), QByteArray());
}

void TestStatusPoller::answers_data()
{
    QTest::addColumn<FakeService::Reply>("reply");
    QTest::addColumn<QByteArray>("expected"); // empty: no answer

    const QByteArray object = R"({"connected":true,"game":{"running":["x"],"samples":2}})";
    QTest::newRow("object") << FakeService::Reply::json(object) << object;
    // The HTTP status is not looked at.
    QTest::newRow("object with 500") << FakeService::Reply::json(object, 500) << object;
    // An error object is handed on like any other. Hiding the ping is then up to decidePing, which
    // finds no `connected` in it.
    QTest::newRow("error object with 401") << FakeService::Reply::json(R"({"error":"unauthorized"})", 401)
                                           << QByteArray(R"({"error":"unauthorized"})");
    // Valid JSON, but not an object, so it counts as no answer, just like the broken text below.
    QTest::newRow("array") << FakeService::Reply::json("[1,2]") << QByteArray();
    QTest::newRow("null") << FakeService::Reply::json("null") << QByteArray();
    QTest::newRow("garbage") << FakeService::Reply::json("{\"connected\":tru") << QByteArray();
    QTest::newRow("empty body") << FakeService::Reply::json("") << QByteArray();
}

void TestStatusPoller::answers()
{
    QFETCH(FakeService::Reply, reply);
    QFETCH(QByteArray, expected);
    m_service->on(Endpoints::status, reply);
    StatusPoller poller(apiOf(*m_service), m_token->path());

    const Answer answer = pollOnce(poller);
    QCOMPARE(bool(answer), !expected.isEmpty());
    // Compared as parsed objects, so the spacing and the order of members play no part.
    if (answer)
        QCOMPARE(*answer, QJsonDocument::fromJson(expected).object());
}

void TestStatusPoller::noTokenHidesWithoutAsking_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("missing") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("not UTF-8") << "binary";
    // A plain open for reading blocks on such a FIFO until a writer comes. That would stop the
    // event loop, and the timeout in pollOnce() could not fire.
    QTest::newRow("a FIFO nobody writes") << "fifo";
    // Written as maxTokenBytes + 1 bytes, the smallest size over the limit.
    QTest::newRow("larger than a token") << "big";
    // Trimming does not reach a break in the middle. Sent as it is, "tok\r\nX-Other: 1" would add
    // a header line of its own to the request.
    QTest::newRow("a line break inside") << "lines";
}

void TestStatusPoller::noTokenHidesWithoutAsking()
{
    QFETCH(QString, state);
    m_service->on(Endpoints::status, FakeService::Reply::json(R"({"connected":true})"));
    QString path = m_token->path();
    if (state == "missing")
        m_token->remove();
    else if (state == "folder")
        path = QFileInfo(path).path();
    else if (state == "fifo") {
        // mkfifo() fails if the path exists, so the token file has to go first.
        m_token->remove();
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (state == "big")
        m_token->write(QByteArray(StatusPoller::maxTokenBytes + 1, 'a'));
    else if (state == "lines")
        m_token->write("tok\r\nX-Other: 1");
    else
        m_token->write("tok\xff\xfe");

    StatusPoller poller(apiOf(*m_service), path);
    QCOMPARE(pollOnce(poller), Answer());
    // Answered without asking: no exchange was ever opened.
    QVERIFY(poller.findChildren<HttpExchange*>().isEmpty());
    // The fake would have answered with an object, so an empty list here and no answer above mean
    // that the poller itself held back.
    QVERIFY(m_service->requests().isEmpty());
}

void TestStatusPoller::apiFromEnvironment_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("api");
    QTest::newRow("unset") << false << QByteArray() << "127.0.0.1:8777";
    // Set but empty is not the same as unset: it stays empty instead of becoming the default, and
    // a poller given that address asks nobody.
    QTest::newRow("empty") << true << QByteArray("") << "";
    QTest::newRow("another port") << true << QByteArray("127.0.0.1:9000") << "127.0.0.1:9000";
    QTest::newRow("loopback by name") << true << QByteArray("localhost:9000") << "localhost:9000";
    QTest::newRow("IPv6 loopback") << true << QByteArray("[::1]:9000") << "[::1]:9000";
    // The token goes with every poll: another machine is never asked, the service is.
    QTest::newRow("other host") << true << QByteArray("10.2.3.4:9000") << "127.0.0.1:8777";
    QTest::newRow("host name") << true << QByteArray("status.example:80") << "127.0.0.1:8777";
    // An IPv6 spelling of an IPv4 address on another machine; it must not pass as loopback because
    // of its form.
    QTest::newRow("mapped address") << true << QByteArray("[::ffff:10.9.9.9]:8777") << "127.0.0.1:8777";
}

void TestStatusPoller::apiFromEnvironment()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(QString, api);
    if (set)
        qputenv("QUIB_API", value);
    else
        qunsetenv("QUIB_API");
    QCOMPARE(StatusPoller::apiFromEnvironment(), api);

    // The address from the environment is where the status is asked.
    if (set && api == value) {
        // Nothing of ours listens at the row's own address, so the fake's takes its place. The row
        // with the empty value comes through here as well.
        qputenv("QUIB_API", apiOf(*m_service).toUtf8());
        m_service->on(Endpoints::status, FakeService::Reply::json("{}"));
        StatusPoller poller(StatusPoller::apiFromEnvironment(), m_token->path());
        // An empty object is still an answer, and differs from Answer(), which holds none.
        QCOMPARE(pollOnce(poller), Answer(QJsonObject()));
        QCOMPARE(m_service->count(Endpoints::status), 1);
    }
}

void TestStatusPoller::unusableAddressHidesWithoutAsking_data()
{
    QTest::addColumn<QString>("api"); // %1: the fake's port
    QTest::newRow("empty") << "";
    // Ports end at 65535.
    QTest::newRow("port out of range") << "127.0.0.1:99999";
    QTest::newRow("space") << "127.0.0.1 :%1";
    // These would send the token somewhere other than the status path.
    QTest::newRow("path") << "127.0.0.1:%1/other#";
    // The status path appended to this would become part of the query; after the "#" above it
    // would become a fragment, which is not sent at all.
    QTest::newRow("query") << "127.0.0.1:%1?x=";
    QTest::newRow("user part") << "user@127.0.0.1:%1";
}

void TestStatusPoller::unusableAddressHidesWithoutAsking()
{
    QFETCH(QString, api);
    // The rows without a placeholder skip this, as arg() warns when it finds nothing to replace.
    if (api.contains(QLatin1String("%1")))
        api = api.arg(m_service->port());
    m_service->on(Endpoints::status, FakeService::Reply::json(R"({"connected":true})"));
    StatusPoller poller(api, m_token->path());
    QCOMPARE(pollOnce(poller), Answer());
    // Answered without asking: no exchange was ever opened.
    QVERIFY(poller.findChildren<HttpExchange*>().isEmpty());
    QVERIFY(m_service->requests().isEmpty());
}

void TestStatusPoller::overlappingPollsAndDeadline()
{
    // One request hangs, the other answers: the second is shown without waiting for the
    // first, and the hung one ends at the 3 s deadline; overtaken, it hands nothing on.
    const QByteArray object = R"({"connected":true})";
    // The queued reply is used up by one request; the reply set with on() serves the one after it.
    m_service->queue(Endpoints::status, FakeService::Reply::never());
    m_service->on(Endpoints::status, FakeService::Reply::json(object));
    StatusPoller poller(apiOf(*m_service), m_token->path());
    QList<Answer> answers;
    QList<qint64> times;
    QElapsedTimer clock;
    connect(&poller, &StatusPoller::answered, this, [&](const Answer& a) {
        answers << a;
        times << clock.elapsed();
    });
    clock.start();
    poller.poll();
    // No event loop runs between the two calls, so the second poll starts while the first is still
    // open.
    poller.poll();

    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 6000);
    QCOMPARE(answers[0], Answer(QJsonDocument::fromJson(object).object()));
    // Far below the 3 s deadline: the answer did not wait for the hung request to end.
    QVERIFY2(times[0] < 1500, qPrintable(QString::number(times[0])));
    // An exchange that has ended is no longer a child of the poller. The hung one gives no signal
    // to wait for, so its going is what gets timed.
    QTRY_VERIFY_WITH_TIMEOUT(poller.findChildren<HttpExchange*>().isEmpty(), 6000);
    const qint64 ended = clock.elapsed();
    QVERIFY2(ended >= 2900 && ended < 4500, qPrintable(QString::number(ended)));
    // Still one: the deadline must not add an empty answer, which would hide the ping just shown.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(m_service->count(Endpoints::status), 2);
}

void TestStatusPoller::lateOlderAnswerIsDropped_data()
{
    QTest::addColumn<QByteArray>("older"); // the held reply of the first poll
    QTest::addColumn<bool>("olderFirst");  // released before the newer poll is answered
    QTest::addColumn<QList<int>>("shown"); // rttMs of the answers handed on; -1: none

    const QByteArray ping = R"({"connected":true,"game":{"running":["x"],"samples":3,"rttMs":40}})";
    QTest::newRow("older ping in time") << ping << true << QList<int>{40, 90};
    QTest::newRow("older ping late") << ping << false << QList<int>{90};
    QTest::newRow("older garbage late") << QByteArray("{\"conn") << false << QList<int>{90};
    // In time, garbage counts as no answer and is handed on as -1; the newer poll then brings 90.
    // Late, it must not wipe out the 90.
    QTest::newRow("older garbage in time") << QByteArray("{\"conn") << true << QList<int>{-1, 90};
}

void TestStatusPoller::lateOlderAnswerIsDropped()
{
    QFETCH(QByteArray, older);
    QFETCH(bool, olderFirst);
    QFETCH(QList<int>, shown);
    const QByteArray newer = R"({"connected":true,"game":{"running":["x"],"samples":3,"rttMs":90}})";
    m_service->queue(Endpoints::status, FakeService::Reply::held(FakeService::Reply::json(older)));
    m_service->queue(Endpoints::status, FakeService::Reply::held(FakeService::Reply::json(newer)));
    StatusPoller poller(apiOf(*m_service), m_token->path());
    QList<int> answers;
    connect(&poller, &StatusPoller::answered, this, [&](const Answer& a) {
        answers << (a ? a->value("game").toObject().value("rttMs").toInt(-1) : -1);
    });
    poller.poll();
    // The second poll starts only once the first request is held, so the order of arrival is the
    // order of the polls.
    QTRY_COMPARE(m_service->heldCount(), 1);
    poller.poll();
    QTRY_COMPARE(m_service->heldCount(), 2);

    // Held replies are released by index, in arrival order: 0 is the older poll's.
    m_service->release(olderFirst ? 0 : 1);
    QTRY_COMPARE(answers.size(), 1);
    // After the first release one reply is left, and it has index 0 whichever went first: the
    // newer one moves down from 1, or the older one was there all along.
    m_service->release(0);
    // A dropped answer gives no signal, so the end of both exchanges is awaited before the list is
    // compared.
    QTRY_VERIFY(poller.findChildren<HttpExchange*>().isEmpty());
    QCOMPARE(answers, shown);
}

void TestStatusPoller::redirectIsNotFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("301") << 301;
    QTest::newRow("302") << 302;
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
}

void TestStatusPoller::redirectIsNotFollowed()
{
    QFETCH(int, status);
    // Another listener on loopback that would gladly take the token.
    FakeService elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.on(Endpoints::status, FakeService::Reply::json(R"({"connected":true})"));
    FakeService::Reply redirect = FakeService::Reply::redirect(
        status, elsewhere.baseUrl().resolved(QUrl(Endpoints::overlayStatus.path)).toEncoded());
    // The redirect itself carries a good object. With a status of 500 such a body is handed on,
    // but here the answer must be empty.
    redirect.body = R"({"connected":true})";
    m_service->on(Endpoints::status, redirect);

    StatusPoller poller(apiOf(*m_service), m_token->path());
    QCOMPARE(pollOnce(poller), Answer());
    QCOMPARE(m_service->count(Endpoints::status), 1);
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestStatusPoller::listenerOfAnotherUserGetsNoToken()
{
    // While the service is down, another user took its port.
    OtherUserListener impostor(2);
    if (!impostor.available())
        QSKIP("needs root, to listen as another user");
    QList<QString> logged;
    SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
    // Declared after `logged`, so it runs before the list is destroyed, also when a failed check
    // returns early. Otherwise the observer would keep a reference to a dead list.
    const auto stopObserving = qScopeGuard([] { SystemLog::setObserver({}); });
    const QString taken = QStringLiteral("127.0.0.1:%1").arg(impostor.port());
    StatusPoller poller(taken, m_token->path());

    QCOMPARE(pollOnce(poller), Answer());
    QCOMPARE(pollOnce(poller), Answer());
    // Not even the start of a request may arrive, since the token travels in its headers.
    QCOMPARE(impostor.bytesReceived(), 0);
    QCOMPARE(logged.size(), 1); // once, not at every poll

    // The service back on its port is answered at once.
    FakeService back;
    QVERIFY(back.listen(impostor.port()));
    back.on(Endpoints::status, FakeService::Reply::json(R"({"connected":true})"));
    // The same poller as before: having refused this port twice does not keep it from asking
    // again.
    QVERIFY(pollOnce(poller));
    QCOMPARE(back.requests().first().header("X-Quib-Token"), QByteArray("test-token"));
}

QUIB_TEST_GUILESS_MAIN(TestStatusPoller)
#include "tst_statuspoller.moc"
