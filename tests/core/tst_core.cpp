// Core against the fake service: token handling, retries, error bodies, deadlines.

#include "common/awaittask.h"
#include "common/otheruserlistener.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "core/account.h"
#include "core/profiles.h"
#include "core/status.h"
#include "platform/servicetoken.h"
#include "platform/systemlog.h"

#include <QAbstractEventDispatcher>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

namespace {

// What a call to send left behind. All fields at their defaults mean that it returned normally; an
// empty apiMessage alone does not, because a DecodeError leaves it empty too.
struct Failure
{
    QString apiMessage; // set when send threw APIError
    std::optional<QString> reason;
    bool decodeError = false; // set when send threw DecodeError
};

// Runs one send to its end and turns the two expected exceptions into a record, so a table row can
// compare success and failure with the same lines. The decoded value is dropped, and an exception
// of another type passes through to the test. The timeout is in seconds.
template <class T> Failure sendExpectingFailure(Core& core, QString method, QString path, double timeout = 5)
{
    Failure out;
    try {
        // A POST carries an empty JSON object, another method no body at all. The two bodies have
        // different types, so each needs its own call.
        if (method == u"POST")
            awaitTask(core.send<T>(method, path, QJsonObject{}, timeout));
        else
            awaitTask(core.send<T>(method, path, Core::NoBody{}, timeout));
    } catch (const APIError& e) {
        out.apiMessage = e.message;
        out.reason = e.reason;
    } catch (const DecodeError&) {
        out.decodeError = true;
    }
    return out;
}

} // namespace

// Most tests here look at both ends of an exchange: what the caller of Core gets, and what the
// fake service received. Each test sets up its own service and client, so cached tokens and
// request counts do not carry over from one row to the next.
class TestCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokenFileContent_data();
    void tokenFileContent();
    void tokenFileAppearsLater();
    void tokenFileKinds_data();
    void tokenFileKinds();
    void redirectIsAnErrorReply_data();
    void redirectIsAnErrorReply();
    void retriesOnceAfter401_data();
    void retriesOnceAfter401();
    void tokenOnlyToTheTokenFilesOwner_data();
    void tokenOnlyToTheTokenFilesOwner();
    void listenerOfAnotherUserGetsNoToken();
    void errorBodies_data();
    void errorBodies();
    void nullAndEmptyBodies();
    void deadlineOnSilentService();
    void finishedExchangeLeavesNoDeadline();
    void refusedConnection();
    void connectionPerRequest();
    void decodingAside_data();
    void decodingAside();
    void dataReplies();
    void headersAndBodies();
};

void TestCore::tokenFileContent_data()
{
    QTest::addColumn<QByteArray>("content"); // "<none>" removes the file
    QTest::addColumn<QString>("failure");    // empty: the request goes through
    QTest::addColumn<QByteArray>("sentToken");

    QTest::newRow("trailing newline") << QByteArray("test-token\n") << QString() << QByteArray("test-token");
    QTest::newRow("surrounding blanks")
        << QByteArray(" \ttest-token \r\n") << QString() << QByteArray("test-token");
    QTest::newRow("only white space") << QByteArray("  \n\n ") << Core::adminOnlyText << QByteArray();
    QTest::newRow("empty file") << QByteArray() << Core::adminOnlyText << QByteArray();
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe\xfa") << Core::adminOnlyText << QByteArray();
    // What cannot be a header value is no token: nothing is sent, not even an empty header.
    QTest::newRow("line break inside") << QByteArray("test\ntoken\n") << Core::adminOnlyText << QByteArray();
    QTest::newRow("carriage return inside")
        << QByteArray("test\rtoken") << Core::adminOnlyText << QByteArray();
    // The length is spelled out because a plain C string would end at the NUL: 4 + 1 + 5 = 10
    // bytes.
    QTest::newRow("NUL inside") << QByteArray("test\0token", 10) << Core::adminOnlyText << QByteArray();
    // A missing file means that the service is not running; a file that is there but holds no
    // usable token gives the administrator text instead.
    QTest::newRow("no file") << QByteArray("<none>") << Core::notRunningText << QByteArray();
}

void TestCore::tokenFileContent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, failure);
    QFETCH(QByteArray, sentToken);

    FakeService service;
    QVERIFY(service.listen());
    service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    TokenFile file;
    // The marker is needed because an empty `content` is a case of its own: a file that exists
    // with nothing in it.
    if (content == "<none>")
        file.remove();
    else
        file.write(content);
    Core core(service.baseUrl(), file.path());

    const Failure out = sendExpectingFailure<Status>(core, "GET", Endpoints::status.path);
    // One comparison serves both outcomes, since a request that goes through leaves apiMessage
    // empty, just like the `failure` column.
    QCOMPARE(out.apiMessage, failure);
    QVERIFY(!out.reason);
    if (failure.isEmpty()) {
        QCOMPARE(service.count(Endpoints::status), 1);
        QCOMPARE(service.requests().first().header("X-Quib-Token"), sentToken);
    } else {
        // Counts requests to any path, not just to status: without a usable token the client has
        // to stop before it sends anything.
        QCOMPARE(service.requests().size(), 0);
    }
}

void TestCore::tokenFileAppearsLater()
{
    ServiceFixture f;
    f.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    f.tokenFile.remove();
    // A second Core is built once the file is gone, because the fixture's own was created while
    // the token was still there.
    Core core(f.service.baseUrl(), f.tokenFile.path());

    QCOMPARE(sendExpectingFailure<Status>(core, "GET", Endpoints::status.path).apiMessage,
             Core::notRunningText);
    // The same Core has to find the file now: the earlier failure must not be remembered as its
    // final state.
    f.tokenFile.write(ServiceFixture::token);
    const Status s = awaitTask(core.send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 5));
    QVERIFY(s.loggedIn);
    QCOMPARE(core.token(), QString::fromLatin1(ServiceFixture::token));
}

void TestCore::tokenFileKinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sent");

    QTest::newRow("at the size cap") << "cap" << true;
    QTest::newRow("a link to a token file") << "link" << true;
    QTest::newRow("larger than a token") << "big" << false;
    QTest::newRow("a FIFO nobody writes") << "fifo" << false;
    QTest::newRow("a folder") << "folder" << false;
}

void TestCore::tokenFileKinds()
{
    QFETCH(QString, kind);
    QFETCH(bool, sent);

    ServiceFixture f;
    // The tokens below differ from the fixture's, so the fake's own token is cleared to let them
    // through.
    f.service.setToken({});
    f.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    const QString path = f.tokenFile.path();
    // The newline counts towards the cap: maxTokenBytes - 1 letters and the line end fill it
    // exactly, and the extra 'b' of the "big" case makes the file one byte too large.
    const QByteArray capped = QByteArray(Core::maxTokenBytes - 1, 'a') + '\n';
    QTemporaryDir other;
    // The path has to be free, or creating the link, the FIFO or the folder under that name would
    // fail.
    f.tokenFile.remove();
    if (kind == "cap" || kind == "big") {
        f.tokenFile.write(kind == "cap" ? capped : capped + 'b');
    } else if (kind == "link") {
        QFile target(other.filePath("real-token"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("linked-token\n");
        // Closing flushes the token to disk before Core reads it through the link.
        target.close();
        QVERIFY(QFile::link(target.fileName(), path));
    } else if (kind == "fifo") {
        // Opening a FIFO for reading normally blocks until someone opens it for writing, so a
        // client that treated it as a plain file would hang here.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    // readToken() answers an unusable path with an empty token; the exchange below shows what the
    // client makes of that.
    QCOMPARE(Core::readToken(path).isEmpty(), !sent);

    Core core(f.service.baseUrl(), path);
    const Failure out = sendExpectingFailure<Status>(core, "GET", Endpoints::status.path);
    // Present but unusable: the administrator text, and nothing is sent.
    QCOMPARE(out.apiMessage, sent ? QString() : Core::adminOnlyText);
    QCOMPARE(f.service.count(Endpoints::status), sent ? 1 : 0);
    if (kind == "link")
        QCOMPARE(f.service.requests().first().header("X-Quib-Token"), QByteArray("linked-token"));
}

void TestCore::redirectIsAnErrorReply_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("301") << 301;
    QTest::newRow("302") << 302;
    QTest::newRow("303") << 303;
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
}

void TestCore::redirectIsAnErrorReply()
{
    QFETCH(int, status);
    ServiceFixture f;
    // Another listener on loopback that would gladly take the token.
    FakeService elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    // The same path on the other listener, as an absolute URL: a client that followed it would get
    // a valid status and the test would see a success.
    const QByteArray target = elsewhere.baseUrl().resolved(QUrl(Endpoints::status.path)).toEncoded();
    f.service.on(Endpoints::status, FakeService::Reply::redirect(status, target));

    const Failure out = sendExpectingFailure<Status>(*f.core, "GET", Endpoints::status.path);
    QCOMPARE(out.apiMessage, QStringLiteral("Ошибка %1").arg(status));
    // data() has no error to throw for a redirect; it reports the failure as no value.
    QCOMPARE(awaitTask(f.core->data(Endpoints::status.path, 5)), std::optional<QByteArray>());
    // One request from send and one from data: neither asks again after a redirect.
    QCOMPARE(f.service.count(Endpoints::status), 2);
    QVERIFY(elsewhere.requests().isEmpty());
}

// The first reply is a 401 in each row; the columns describe the second one and what happens to
// the token file in between. `failure` is the text the caller ends up with, empty for success.
void TestCore::retriesOnceAfter401_data()
{
    QTest::addColumn<QByteArray>("secondBody");
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("tokenAfter401"); // "<same>": the file is left as it is

    QTest::newRow("401 then 200") << statusJson() << 200 << QString() << QByteArray("<same>");
    QTest::newRow("401 twice, service text")
        << QByteArray(R"({"error":"неверный или отозванный токен"})") << 401
        << QStringLiteral("неверный или отозванный токен") << QByteArray("<same>");
    QTest::newRow("401 twice, no text")
        << QByteArray() << 401 << QStringLiteral("Ошибка 401") << QByteArray("<same>");
    // The new token is taken for the retry.
    QTest::newRow("401, then a new token") << statusJson() << 200 << QString() << QByteArray("new-token\n");
    // The empty re-read is kept: the retry stops before sending, as with no token at all.
    QTest::newRow("401, then an emptied file")
        << statusJson() << 200 << Core::adminOnlyText << QByteArray("\n");
    QTest::newRow("401, then the file removed")
        << statusJson() << 200 << Core::notRunningText << QByteArray("<removed>");
}

void TestCore::retriesOnceAfter401()
{
    QFETCH(QByteArray, secondBody);
    QFETCH(int, secondStatus);
    QFETCH(QString, failure);
    QFETCH(QByteArray, tokenAfter401);

    ServiceFixture f;
    // With its own token cleared, the fake leaves the decision about a 401 to the handler below.
    f.service.setToken({});
    int asked = 0;
    // The handler tells the requests apart by counting them. A third one would be answered with a
    // valid status, so a client that retried twice would turn the "401 twice" rows into successes
    // and break the request count as well.
    f.service.on(Endpoints::status, [&](const FakeService::Request&) {
        if (++asked > 1)
            return FakeService::Reply::json(asked == 2 ? secondBody : statusJson(),
                                            asked == 2 ? secondStatus : 200);
        // The service has a new token by the time it refuses the old one.
        if (tokenAfter401 == "<removed>")
            f.tokenFile.remove();
        else if (tokenAfter401 != "<same>")
            f.tokenFile.write(tokenAfter401);
        // This "x" is expected in no row: the text of the first 401 has to give way to the outcome
        // of the retry.
        return FakeService::Reply::json(R"({"error":"x"})", 401);
    });

    const Failure out = sendExpectingFailure<Status>(*f.core, "GET", Endpoints::status.path);
    QCOMPARE(out.apiMessage, failure);
    // The token Core should hold afterwards: "new-token\n" is trimmed to "new-token", while "\n"
    // and a removed file both leave it empty.
    const QByteArray expectedToken = tokenAfter401 == "<same>"      ? ServiceFixture::token
                                     : tokenAfter401 == "<removed>" ? QByteArray()
                                                                    : tokenAfter401.trimmed();
    QCOMPARE(f.core->token().toUtf8(), expectedToken);
    const auto requests = f.service.requests(Endpoints::status);
    // An empty token ends the exchange after the first request; with a token, old or new, there is
    // exactly one retry.
    QCOMPARE(requests.size(), expectedToken.isEmpty() ? 1 : 2);
    if (requests.size() == 2)
        QCOMPARE(requests[1].header("X-Quib-Token"), expectedToken);
}

void TestCore::tokenOnlyToTheTokenFilesOwner_data()
{
    using Uid = std::optional<uid_t>;
    QTest::addColumn<Uid>("listener");
    QTest::addColumn<Uid>("tokenOwner");
    QTest::addColumn<bool>("sent");

    // These rows add up to one rule: both ids must be known, and the listener must be root or the
    // token file's owner. So 1000 with 1000 and 0 with 1000 pass, while 1001 with 1000 and 65534
    // with 0 do not, and a listener running as root gets nothing if the owner is unknown.
    QTest::newRow("the service, as root") << Uid(0) << Uid(0) << true;
    QTest::newRow("the service, as a user") << Uid(1000) << Uid(1000) << true;
    // Root reads the token file anyway.
    QTest::newRow("root, token of a user") << Uid(0) << Uid(1000) << true;
    QTest::newRow("nobody, token of root") << Uid(65534) << Uid(0) << false;
    QTest::newRow("another user") << Uid(1001) << Uid(1000) << false;
    QTest::newRow("listener unknown") << Uid() << Uid(0) << false;
    QTest::newRow("token owner unknown") << Uid(0) << Uid() << false;
}

void TestCore::tokenOnlyToTheTokenFilesOwner()
{
    using Uid = std::optional<uid_t>;
    QFETCH(Uid, listener);
    QFETCH(Uid, tokenOwner);
    QFETCH(bool, sent);
    QCOMPARE(mayReceiveToken(listener, tokenOwner), sent);
}

void TestCore::listenerOfAnotherUserGetsNoToken()
{
    // While the service is down, another user took its port.
    OtherUserListener impostor(3);
    if (!impostor.available())
        QSKIP("needs root, to listen as another user");
    ServiceFixture f;
    QList<QString> logged;
    SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
    // A failing check returns from the test at once. The guard still clears the observer then, and
    // it runs before `logged`, which the observer refers to, is destroyed.
    const auto stopObserving = qScopeGuard([] { SystemLog::setObserver({}); });
    const QUrl taken(QStringLiteral("http://127.0.0.1:%1").arg(impostor.port()));
    // The token file is in order here, so the listener's user is the one thing that can stop the
    // exchange.
    Core core(taken, f.tokenFile.path());

    // To the user this looks the same as a service that is not running, although something does
    // accept connections on the port.
    QCOMPARE(sendExpectingFailure<Status>(core, "GET", Endpoints::status.path).apiMessage,
             Core::notRunningText);
    // Refused again without a new line in the log.
    QCOMPARE(sendExpectingFailure<Status>(core, "GET", Endpoints::status.path).apiMessage,
             Core::notRunningText);
    // data() makes the same check before it sends its header, and reports the refusal as no value.
    QVERIFY(!awaitTask(core.data(Endpoints::status.path, 5)).has_value());
    // Three connections made, not a byte sent on any.
    QCOMPARE(impostor.bytesReceived(), 0);
    QCOMPARE(logged.size(), 1);
    // The line names host and port, which tells the reader of the log where the unexpected
    // listener sits.
    QVERIFY(logged.first().contains(taken.authority()));

    // The service back on its port is answered at once.
    FakeService back;
    // Core keeps the address it was built with, so the fake has to take over the very port the
    // other listener used.
    QVERIFY(back.listen(impostor.port()));
    back.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    // The same Core is used on purpose: the owner of the listener is judged anew for a connection,
    // and an earlier refusal does not stick.
    QVERIFY(awaitTask(core.send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 5)).loggedIn);
    QCOMPARE(back.requests().first().header("X-Quib-Token"), ServiceFixture::token);
}

void TestCore::errorBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason"); // empty: none

    QTest::newRow("error and reason") << 500 << QByteArray(R"({"error":"x","reason":"y"})") << "x"
                                      << "y";
    // The two members are independent: without a text the message falls back to the status number,
    // and the reason is still delivered.
    QTest::newRow("reason only") << 409 << QByteArray(R"({"reason":"y"})") << "Ошибка 409"
                                 << "y";
    QTest::newRow("null error") << 400 << QByteArray(R"({"error":null,"reason":null})") << "Ошибка 400"
                                << "";
    QTest::newRow("html page") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << "Ошибка 502"
                               << "";
    // A member of the wrong type spoils the whole body, so the valid reason next to it is lost
    // too. A null, as in the row above, merely counts as absent.
    QTest::newRow("error of another type") << 500 << QByteArray(R"({"error":5,"reason":"y"})") << "Ошибка 500"
                                           << "";
    QTest::newRow("not an object") << 500 << QByteArray(R"(["x"])") << "Ошибка 500"
                                   << "";
    QTest::newRow("empty body") << 503 << QByteArray() << "Ошибка 503"
                                << "";
}

void TestCore::errorBodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, reason);

    ServiceFixture f;
    FakeService::Reply reply = FakeService::Reply::json(body, status);
    f.service.on(Endpoints::connect, reply);
    const Failure out = sendExpectingFailure<OkBody>(*f.core, "POST", "/api/connect");
    QCOMPARE(out.apiMessage, message);
    // value_or() makes a missing reason look like an empty one, so the next line checks separately
    // that no reason was set.
    QCOMPARE(out.reason.value_or(QString()), reason);
    QCOMPARE(out.reason.has_value(), !reason.isEmpty());
}

void TestCore::nullAndEmptyBodies()
{
    ServiceFixture f;
    f.service.on("GET", "/null", FakeService::Reply::json("null"));
    f.service.on("GET", "/empty", FakeService::Reply::json(""));

    // A JSON null is a legitimate answer where the caller asked for an optional; for a plain
    // Status the same body is a decoding error.
    const auto optional = awaitTask(f.core->send<std::optional<Status>>("GET", "/null", Core::NoBody{}, 5));
    QVERIFY(!optional.has_value());
    QVERIFY(sendExpectingFailure<Status>(*f.core, "GET", "/null").decodeError);
    // An empty body is not JSON at all, so even an optional result cannot stand for it.
    QVERIFY(sendExpectingFailure<std::optional<Status>>(*f.core, "GET", "/empty").decodeError);
    QVERIFY(sendExpectingFailure<Status>(*f.core, "GET", "/empty").decodeError);
}

void TestCore::deadlineOnSilentService()
{
    ServiceFixture f;
    f.service.on(Endpoints::status, FakeService::Reply::never());
    f.service.on("GET", "/raw", FakeService::Reply::never());

    QElapsedTimer clock;
    clock.start();
    // The service accepts the request and stays silent, so the 0.3 second deadline is what has to
    // end the wait.
    QCOMPARE(sendExpectingFailure<Status>(*f.core, "GET", Endpoints::status.path, 0.3).apiMessage,
             Core::noAnswerText);
    // The bound is ten times the deadline, which leaves room for a slow machine and still catches
    // a wait that ran on to a much longer timeout.
    QVERIFY2(clock.elapsed() < 3000, "the deadline must end a silent exchange");
    clock.restart();
    QVERIFY(!awaitTask(f.core->data("/raw", 0.3)).has_value());
    QVERIFY(clock.elapsed() < 3000);

    // A reply that arrives after the deadline is too late as well.
    FakeService::Reply late = FakeService::Reply::json(statusJson());
    // The reply itself is valid and due after 1.5 seconds, a full second past the deadline of the
    // call below.
    late.delayMs = 1500;
    f.service.on(Endpoints::status, late);
    QCOMPARE(sendExpectingFailure<Status>(*f.core, "GET", Endpoints::status.path, 0.5).apiMessage,
             Core::noAnswerText);
}

void TestCore::finishedExchangeLeavesNoDeadline()
{
    // A deadline still armed after its reply is gone wakes an idle client once for every
    // poll it ever made, long after the poll ended.
    ServiceFixture f;
    f.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    f.service.on("GET", "/raw", FakeService::Reply::json("[]"));
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QVERIFY(dispatcher);
    // Leftovers are measured as children of this thread's event dispatcher, so the count has to be
    // taken before the first exchange.
    const qsizetype before = dispatcher->children().size();
    for (int i = 0; i < 3; ++i) {
        // With 90 seconds to go, a deadline that was not disarmed would still exist when the
        // children are counted again.
        QVERIFY(awaitTask(f.core->send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 90)).loggedIn);
        QVERIFY(awaitTask(f.core->data("/raw", 90)).has_value());
    }
    // Objects handed to deleteLater() stay until their deferred delete event is handled; without
    // this line they would be counted as leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(dispatcher->children().size(), before);
}

void TestCore::connectionPerRequest()
{
    // Every request goes on a connection of its own, even to a service that would keep
    // one open: a reply on it can only answer that request. A reply cut short is no
    // answer, and the next request gets through.
    ServiceFixture f;
    // The fake is willing to reuse connections, so closing them has to be the client's doing.
    f.service.setKeepAlive(true);
    f.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    f.service.on(Endpoints::disconnect, FakeService::Reply::json("{}"));
    f.service.on("GET", "/raw", FakeService::Reply::json("[1]"));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(awaitTask(f.core->send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 5)).loggedIn);
        awaitTask(f.core->send<OkBody>("POST", "/api/disconnect", QJsonObject{}, 5));
        QCOMPARE(awaitTask(f.core->data("/raw", 5)), std::optional<QByteArray>("[1]"));
    }
    // Three rounds of three requests make nine, and an equal number of connections means that none
    // was used twice.
    QCOMPARE(f.service.requests().size(), 9);
    QCOMPARE(f.service.connectionCount(), 9);
    for (const FakeService::Request& request : f.service.requests())
        QCOMPARE(request.header("Connection"), QByteArray("close"));

    // The body breaks off early. The caller must hear that there was no answer, not get a decoding
    // error for half a record.
    f.service.on(Endpoints::status, FakeService::Reply::cutShort(statusJson()));
    QCOMPARE(sendExpectingFailure<Status>(*f.core, "GET", Endpoints::status.path).apiMessage,
             Core::noAnswerText);
    f.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
    QVERIFY(awaitTask(f.core->send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 5)).loggedIn);

    // A connection closed without an answer is no answer, and nothing goes again: the
    // service may have acted on a POST, and the next poll asks again anyway.
    f.service.clearRequests();
    // A queued reply is used once and then the standing one set with on() answers again. A client
    // that quietly repeated the POST would therefore get "{}" and the lost connection would go
    // unnoticed.
    f.service.queue(Endpoints::disconnect, FakeService::Reply::dropped());
    QCOMPARE(sendExpectingFailure<OkBody>(*f.core, "POST", "/api/disconnect").apiMessage, Core::noAnswerText);
    QCOMPARE(f.service.count(Endpoints::disconnect), 1);
    // The same check for data(): a repeated request would return "[1]" in place of no value, and
    // the call after it shows that the service does answer again.
    f.service.queue("GET", "/raw", FakeService::Reply::dropped());
    QVERIFY(!awaitTask(f.core->data("/raw", 5)).has_value());
    QCOMPARE(f.service.count("GET", "/raw"), 1);
    QCOMPARE(awaitTask(f.core->data("/raw", 5)), std::optional<QByteArray>("[1]"));
}

void TestCore::decodingAside_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("aside");
    // Aside::from is the first size that is decoded on the worker: one byte less stays on the
    // calling thread, and the exact value already moves away.
    QTest::newRow("small reply") << Aside::from - 1 << false << false;
    QTest::newRow("small reply that fails") << qsizetype(10) << true << false;
    QTest::newRow("large reply") << Aside::from << false << true;
    QTest::newRow("large reply that fails") << Aside::from * 2 << true << true;
}

void TestCore::decodingAside()
{
    // A large reply is read on the worker while this thread goes on turning its loop; the
    // task resumes here with what the work left or threw.
    QFETCH(qsizetype, size);
    QFETCH(bool, fails);
    QFETCH(bool, aside);
    const Qt::HANDLE gui = QThread::currentThreadId();
    // Links the two threads: the timer releases it when this thread's loop turns, and the work
    // waits for it on the worker. The wait can succeed only if the loop keeps running while the
    // work is in progress.
    QSemaphore turned;
    QObject context; // the release is dropped with the test's frame if no loop turns
    QTimer::singleShot(0, &context, [&turned] { turned.release(); });
    Qt::HANDLE worker = nullptr;
    bool sawTurn = false;
    std::function<int()> work = [&, fails] {
        worker = QThread::currentThreadId();
        // Waiting for the loop here would stall it for good if this were its thread.
        if (worker != gui)
            sawTurn = turned.tryAcquire(1, 30'000);
        // Thrown after the wait, so in the large case the exception starts on the worker and has
        // to reach the task that waits on this thread.
        if (fails)
            throw DecodeError(QStringLiteral("here"));
        return 7;
    };
    const auto run = [&]() -> int { return awaitTask(Aside::run<int>(size, work)); };
    // The error must arrive with its own type, whether the work ran here or on the worker.
    if (fails)
        QVERIFY_THROWS_EXCEPTION(DecodeError, run());
    else
        QCOMPARE(run(), 7);
    // For a small size the work runs on this thread, so `worker` equals `gui` and the wait is
    // skipped, which leaves sawTurn false. For a large one both values must be true.
    QCOMPARE(worker != gui, aside);
    QCOMPARE(sawTurn, aside);

    // Through the client, a large reply reads as the same record as a small one.
    ServiceFixture f;
    f.service.on(Endpoints::status, FakeService::Reply::json(statusJson(R"("device":"d")")));
    const Status small = awaitTask(f.core->send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 5));
    QCOMPARE(small.device, std::optional<QString>(QStringLiteral("d")));
    // The padding alone has `size` bytes, so in the rows from Aside::from upwards the whole reply
    // lies above the limit. The extra member must not change the decoded Status, which is compared
    // with the unpadded one.
    const QByteArray pad(size, 'x');
    f.service.on(Endpoints::status,
                 FakeService::Reply::json(statusJson(R"("device":"d","pad":")" + pad + '"')));
    QCOMPARE(awaitTask(f.core->send<Status>("GET", Endpoints::status.path, Core::NoBody{}, 5)), small);
}

void TestCore::refusedConnection()
{
    // A port number that was just in use by a listener of our own. The probe goes away with its
    // block, so nobody is listening there when Core connects.
    quint16 closedPort = 0;
    {
        FakeService probe;
        QVERIFY(probe.listen());
        closedPort = probe.port();
    }
    TokenFile file;
    Core core(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), file.path());
    // The token is fine and the connection fails, which gives the no-answer text; the not-running
    // text belongs to a missing token file or a foreign listener.
    QCOMPARE(sendExpectingFailure<Status>(core, "GET", Endpoints::status.path).apiMessage,
             Core::noAnswerText);
    QVERIFY(!awaitTask(core.data("/api/connections", 5)).has_value());
}

void TestCore::dataReplies()
{
    ServiceFixture f;
    f.service.on(Endpoints::connections, FakeService::Reply::json(""));
    f.service.on(Endpoints::history, FakeService::Reply::json("[1,2]"));

    // For data() an empty body is an answer: the result has a value, and that value is empty.
    // send() treats the same body as a decoding error.
    const auto empty = awaitTask(f.core->data("/api/connections", 5));
    QVERIFY(empty.has_value());
    QVERIFY(empty->isEmpty());
    QCOMPARE(awaitTask(f.core->data(Endpoints::history.path, 5)).value_or("none"), QByteArray("[1,2]"));
    QVERIFY(!awaitTask(f.core->data("/api/missing", 5)).has_value()); // 404

    // The token read before is sent as it is: the file is not read again for data.
    f.tokenFile.write("other-token\n");
    f.service.clearRequests();
    QVERIFY(awaitTask(f.core->data(Endpoints::history.path, 5)).has_value());
    f.tokenFile.remove();
    QVERIFY(awaitTask(f.core->data(Endpoints::history.path, 5)).has_value());
    // Neither the changed file nor the removed one caused an extra request, and both requests
    // still carry the first token.
    QCOMPARE(f.service.requests().size(), 2);
    for (const auto& r : f.service.requests())
        QCOMPARE(r.header("X-Quib-Token"), ServiceFixture::token);

    // data never reads the token file and never retries: with no token it sends an empty header.
    f.tokenFile.remove();
    // Built after the file is gone, so this Core starts without a token, unlike the fixture's.
    Core tokenless(f.service.baseUrl(), f.tokenFile.path());
    f.service.clearRequests();
    QVERIFY(!awaitTask(tokenless.data("/api/connections", 5)).has_value()); // 401
    // A single request shows that the 401 was final; send() would have read the file again.
    QCOMPARE(f.service.requests().size(), 1);
    // Checked apart from the value, because the header has to be sent even though it is empty.
    QVERIFY(f.service.requests().first().hasHeader("X-Quib-Token"));
    QCOMPARE(f.service.requests().first().header("X-Quib-Token"), QByteArray());
}

void TestCore::headersAndBodies()
{
    ServiceFixture f;
    f.service.on(Endpoints::profiles, FakeService::Reply::json(R"({"profiles":[]})"));
    f.service.on(Endpoints::disconnect, FakeService::Reply::json("{}"));
    f.service.on(Endpoints::login, FakeService::Reply::json(R"({"loggedIn":true})"));

    // The query is part of the path given to send() and has to arrive unchanged. Each call is
    // awaited before the next, so the indexes below follow the order of the calls.
    awaitTask(f.core->send<ProfilesBody>("GET", "/api/profiles?refresh=1", Core::NoBody{}, 5));
    awaitTask(f.core->send<OkBody>("POST", "/api/disconnect", QJsonObject{}, 5));
    const LoginRequest login{QString(), QString(), QStringLiteral("twelve words")};
    awaitTask(f.core->send<LoginResult>("POST", "/api/login", login, 5));

    const auto requests = f.service.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].path, QStringLiteral("/api/profiles?refresh=1"));
    // With NoBody there is nothing to describe, so the request carries neither a body nor a
    // content type. An empty object, in contrast, is sent as "{}" with its type.
    QVERIFY(!requests[0].hasHeader("Content-Type"));
    QVERIFY(requests[0].body.isEmpty());
    QCOMPARE(requests[1].body, QByteArray("{}"));
    QCOMPARE(requests[1].header("Content-Type"), QByteArray("application/json"));
    // Unused login fields are sent as empty strings and not left out. The keys appear in
    // alphabetical order, as QJsonObject stores them, so this is not the order of the fields in
    // LoginRequest.
    QCOMPARE(requests[2].body, QByteArray(R"({"email":"","key":"twelve words","password":""})"));
    for (const auto& r : requests)
        QCOMPARE(r.header("X-Quib-Token"), ServiceFixture::token);
}

// Core needs an event loop for its exchanges but no widgets, so a QCoreApplication is enough.
QUIB_TEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
