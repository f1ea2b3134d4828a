// The account flows against the fake service: what each login sends and reloads, in
// which order; the code request's refusal rules over (virtual) time; device login,
// anonymous sign-up, sign-out and deletion.

#include "common/testmain.h"
#include "core/jsoncodec.h"
#include "notices/noticetap.h"
#include "testmodel.h"

#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;
using OptCount = std::optional<qint64>;
using OptDeviceLogin = std::optional<DeviceLogin>;
// Qt Test stores a row's values as meta-types, so the optional columns used below are declared
// here.
Q_DECLARE_METATYPE(OptCount)
Q_DECLARE_METATYPE(OptDeviceLogin)

namespace {

// Selects one of the three logins. The same test bodies run for each, with the route, the request
// body and the refusal text depending on the kind.
enum class Kind { password, key, code };

// The spaces and capitals are there for the body checks, which would fail if the model trimmed the
// address or changed its case.
const QString email = QStringLiteral(" Me@Mail.ru "); // sent as typed
const QByteArray settingsJson = R"({"autoConnect":true,"killSwitch":false,"lanAllowed":false,"tunnel":{}})";
const QString genericText = QStringLiteral("Не получилось. Попробуйте ещё раз");

// A refusal as the service words it. The "reason" key is left out when empty, so a row without one
// tests a reply that lacks the key, not one that holds an empty text. The texts are converted from
// UTF-8 because the rows pass Russian literals as bytes.
FakeService::Reply refusal(const QByteArray& error, const QByteArray& reason = QByteArray(), int status = 400)
{
    QJsonObject body{{"error", QString::fromUtf8(error)}};
    if (!reason.isEmpty())
        body.insert("reason", QString::fromUtf8(reason));
    return FakeService::Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

// Not a coroutine itself: it hands back the model's own task, so awaiting the result awaits the
// model's flow directly.
QCoro::Task<> login(AppModel& model, Kind kind)
{
    switch (kind) {
    case Kind::password:
        // The spaces around and inside the password must reach the service unchanged;
        // loginCompletesInOrder() compares the whole body.
        return model.loginWithPassword(email, QStringLiteral(" pass word "));
    case Kind::key:
        return model.loginWithKey(QStringLiteral("alpha bravo charlie"));
    case Kind::code:
        break;
    }
    return model.loginWithCode(email, QStringLiteral("123456"));
}

// Password and key share one route and differ only in which fields of the body are filled; the
// code has its own.
QString loginPath(Kind kind)
{
    return kind == Kind::code ? QStringLiteral("/api/login-code/verify") : QStringLiteral("/api/login");
}

// Drops a task's result, so that operations returning different types can all be held as one
// Task<> in destroyedWhileWaiting(). The task is taken by value and lives in this coroutine's
// frame until it is done.
template <class T> QCoro::Task<> finish(QCoro::Task<T> task)
{
    co_await task;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestAccountFlows : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;
    FakeService& fake() { return m_fx->fake(); }

    // The request log as "METHOD route" lines.
    QStringList log() const
    {
        // Paths go without their bodies, so one comparison covers both which requests were made
        // and in which order.
        QStringList out;
        for (const auto& r : m_fx->fake().requests())
            out.append(QString::fromLatin1(r.method) + u' ' + r.route());
        return out;
    }

    void serveLoggedIn()
    {
        // Serves everything a finished login reloads. Tests that expect no reload use it too: an
        // unwanted request then gets a good answer and shows up in the log.
        m_fx->serveStatus();
        fake().on(Endpoints::profiles, FakeService::Reply::json(oneServer));
        fake().on(Endpoints::settings, FakeService::Reply::json(settingsJson));
        fake().on(Endpoints::notices, FakeService::Reply::json(emptyFeed));
    }

    bool delegateInstalled() const
    {
        // Tells whether notifications have been set up, by the delegate the recording centre
        // holds. The cast gives both sides the same base pointer type before they are compared.
        return m_fx->notifications.delegate() == static_cast<NotificationDelegate*>(&NoticeTap::shared());
    }

private Q_SLOTS:
    // Runs before each data row, so each row starts with an empty request log, and index 0 is its
    // first request.
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    void cleanup() { m_fx.reset(); }

    void loginCompletesInOrder_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<OptText>("warning");
        // The shared login route gets all three fields, with the unused ones sent as empty
        // strings; the code route further down gets only its own two.
        QTest::newRow("password") << Kind::password
                                  << QJsonObject{{"email", email}, {"password", " pass word "}, {"key", ""}}
                                  << OptText();
        // The only row with a warning, which must become the message. In the other rows the old
        // message has to be cleared.
        QTest::newRow("key, with a warning")
            << Kind::key << QJsonObject{{"email", ""}, {"password", ""}, {"key", "alpha bravo charlie"}}
            << OptText(QStringLiteral("Подписка скоро закончится"));
        QTest::newRow("code") << Kind::code << QJsonObject{{"email", email}, {"code", "123456"}} << OptText();
    }
    void loginCompletesInOrder()
    {
        QFETCH(Kind, kind);
        QFETCH(QJsonObject, body);
        QFETCH(OptText, warning);
        const auto model = m_fx->make<OpenModel>();
        // An old message that must not outlive the login, whether a warning replaces it or nothing
        // does.
        model->setMessage(QStringLiteral("старое"));
        serveLoggedIn();
        QJsonObject reply{{"loggedIn", true}, {"device", "Mac"}};
        if (warning)
            reply.insert("warning", *warning);
        fake().on("POST", loginPath(kind), FakeService::Reply::json(QJsonDocument(reply).toJson()));
        // Notifications are set up after the settings and before the notices.
        bool delegateAtSettings = true;
        // Like the flag above, it starts at the opposite of the expected value, so the test fails
        // if the handler never runs.
        bool delegateAtNotices = false;
        int permissionAtNotices = 0;
        // Replaces the settings reply from serveLoggedIn(), so it has to be set after that call.
        // Taking the state inside the handler fixes the moment: it is what held when the request
        // arrived.
        fake().on(Endpoints::settings, [&](const FakeService::Request&) {
            delegateAtSettings = delegateInstalled();
            return FakeService::Reply::json(settingsJson);
        });
        fake().on(Endpoints::notices, [&](const FakeService::Request&) {
            delegateAtNotices = delegateInstalled();
            // The count is taken when the notices are requested, which shows that permission had
            // been asked for by then and not merely by the end.
            permissionAtNotices = m_fx->notifications.authorizationRequests;
            return FakeService::Reply::json(emptyFeed);
        });
        // Attached before the login starts, so that it sees busy go on as well as off.
        QSignalSpy busy(model.get(), &AppModel::busyChanged);

        awaitTask(login(*model, kind));
        QCOMPARE(log(), (QStringList{"POST " + loginPath(kind), "GET /api/status", "GET /api/profiles",
                                     "GET /api/settings", "GET /api/notices"}));
        QCOMPARE(bodyOf(fake().requests().at(0)), body);
        QVERIFY(!delegateAtSettings);
        QVERIFY(delegateAtNotices);
        QCOMPARE(permissionAtNotices, 1);
        QVERIFY(model->status().loggedIn);
        QCOMPARE(model->profiles().size(), 1);
        QVERIFY(model->settingsLoaded());
        QCOMPARE(model->message(), warning);
        // One change on and one off: the model stays busy through all five requests and does not
        // flicker between them.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!model->busy());
    }

    void loginRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<QString>("message");
        // An HTTP success that still says "not logged in" and gives no text: the model must supply
        // its own, a different one for each kind of login.
        const auto refused = FakeService::Reply::json(R"({"loggedIn":false})");
        QTest::newRow("password, no text") << Kind::password << refused << AppModel::passwordRefusedText;
        QTest::newRow("key, no text") << Kind::key << refused << AppModel::keyRefusedText;
        QTest::newRow("code, no text") << Kind::code << refused << AppModel::codeRefusedText;
        // When the service does give a text, it is shown instead of the model's own.
        QTest::newRow("password, service text")
            << Kind::password << FakeService::Reply::json(R"({"loggedIn":false,"error":"Неверный пароль."})")
            << QStringLiteral("Неверный пароль.");
        // The service's short wording is shown as the fuller sentence in unavailableText.
        QTest::newRow("key, service error")
            << Kind::key << FakeService::Reply::json(unavailable, 503) << unavailableText;
        // For a code login, a 401 from the mail side means a wrong code and is worded that way;
        // the 429 in the next row is shown as it came.
        QTest::newRow("code, mail 401")
            << Kind::code << refusal("почта: код 401") << AppModel::codeRefusedText;
        QTest::newRow("code, mail 429")
            << Kind::code << refusal("почта: код 429") << QStringLiteral("почта: код 429");
        // This text holds 401 as well, but without the mail prefix, so it is not taken for a wrong
        // code and gets the general text.
        QTest::newRow("code, deleted account")
            << Kind::code << refusal("код 401 account_deleted") << genericText;
        // The code rule belongs to the code login only.
        QTest::newRow("password, mail 401")
            << Kind::password << refusal("почта: код 401") << QStringLiteral("почта: код 401");
    }
    void loginRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(FakeService::Reply, reply);
        QFETCH(QString, message);
        const auto model = m_fx->make<OpenModel>();
        serveLoggedIn();
        fake().on("POST", loginPath(kind), reply);

        awaitTask(login(*model, kind));
        QCOMPARE(model->message(), OptText(message));
        // The log ends with the refused request: no status, lists or settings are loaded after it,
        // although serveLoggedIn() has them ready.
        QCOMPARE(log(), QStringList{"POST " + loginPath(kind)});
        QVERIFY(!model->busy());
        QVERIFY(!delegateInstalled());
    }

    void requestCode_data()
    {
        // The result has three forms: a number from 0 up means sent, with the seconds to wait
        // before the next request; -1 means the service is still in its cooldown; an empty result
        // means failure, and then a message says why.
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<OptCount>("result");
        QTest::addColumn<OptText>("message");
        QTest::newRow("sent, no wait named") << FakeService::Reply::json("{}") << OptCount(0) << OptText();
        QTest::newRow("sent, wait named")
            << FakeService::Reply::json(R"({"retryAfter":42})") << OptCount(42) << OptText();
        // A cooldown with no failed send before it means an earlier code is on its way, so it is
        // no error and shows no message.
        QTest::newRow("cooldown right after launch")
            << refusal("cooldown", "cooldown", 429) << OptCount(-1) << OptText();
        // The reason is looked at before the text, so the 404 in the wording does not turn this
        // into an address problem.
        QTest::newRow("cooldown wins over the mail code")
            << refusal("почта: код 404", "cooldown") << OptCount(-1) << OptText();
        QTest::newRow("send failed") << refusal("Письмо не ушло.", "send_failed") << OptCount()
                                     << OptText("Письмо не ушло.");
        QTest::newRow("mail 404") << refusal("почта: код 404") << OptCount()
                                  << OptText(AppModel::checkEmailText);
        // An unfamiliar reason does not stand in the way: the mail code in the text still decides.
        QTest::newRow("mail 404, other reason")
            << refusal("почта: код 404", "smtp") << OptCount() << OptText(AppModel::checkEmailText);
        QTest::newRow("mail 429") << refusal("почта: код 429") << OptCount() << OptText("почта: код 429");
        // A 429 anywhere in the text takes precedence over the 404, so the service's wording stays
        // and the user is not told to check the address.
        QTest::newRow("mail 404 and 429")
            << refusal("почта: код 404, повтор 429") << OptCount() << OptText("почта: код 404, повтор 429");
        // "40" is only the beginning of 404 and must not match it.
        QTest::newRow("no mail code") << refusal("почта: код 40") << OptCount() << OptText("почта: код 40");
        // The wait is a word where a number belongs, so the whole reply counts as undecodable,
        // although the HTTP status was a success.
        QTest::newRow("unreadable") << FakeService::Reply::json(R"({"retryAfter":"soon"})") << OptCount()
                                    << OptText(DecodeError::description());
    }
    void requestCode()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(OptCount, result);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        model->setMessage(QStringLiteral("старое"));
        fake().on(Endpoints::codeRequest, reply);

        QCOMPARE(awaitTask(model->requestCode(email)), result);
        QCOMPARE(model->message(), message);
        // value(0) gives an empty request if none was sent, so a missing request fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(bodyOf(fake().requests().value(0)), QJsonObject({{"email", email}}));
        QVERIFY(!model->busy());
    }

    // A refused send is remembered for 20 s: a "cooldown" within that window means the
    // earlier code never left.
    void cooldownAfterFailedSend_data()
    {
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<bool>("sentBetween");
        QTest::addColumn<int>("laterMs");
        QTest::addColumn<OptCount>("result");
        QTest::addColumn<OptText>("message");
        QTest::newRow("send failed, at once")
            << QByteArray("send_failed") << false << 0 << OptCount() << OptText(AppModel::codeWaitText);
        // This row and the next mark the edge: at 19999 ms the failure still counts, at exactly
        // 20000 ms it no longer does.
        QTest::newRow("send failed, just inside")
            << QByteArray("send_failed") << false << 19999 << OptCount() << OptText(AppModel::codeWaitText);
        QTest::newRow("send failed, 20 s later")
            << QByteArray("send_failed") << false << 20000 << OptCount(-1) << OptText();
        // Being rate limited is remembered in the same way as a failed send.
        QTest::newRow("rate limited")
            << QByteArray("rate_limited") << false << 5000 << OptCount() << OptText(AppModel::codeWaitText);
        // Only one second has passed, well inside the window, but a successful send in between has
        // cleared the memory, so the cooldown is an ordinary one again.
        QTest::newRow("a later send forgets it")
            << QByteArray("send_failed") << true << 1000 << OptCount(-1) << OptText();
    }
    void cooldownAfterFailedSend()
    {
        QFETCH(QByteArray, reason);
        QFETCH(bool, sentBetween);
        QFETCH(int, laterMs);
        QFETCH(OptCount, result);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        // Queued replies are used one after another, so this test can give up to three different
        // answers on the same route.
        fake().queue(Endpoints::codeRequest, refusal("Письмо не ушло.", reason, 502));
        QCOMPARE(awaitTask(model->requestCode(email)), OptCount());
        QCOMPARE(model->message(), OptText("Письмо не ушло."));
        if (sentBetween) {
            fake().queue(Endpoints::codeRequest, FakeService::Reply::json("{}"));
            QCOMPARE(awaitTask(model->requestCode(email)), OptCount(0));
        }

        // The model reads the time from the fixture's clock, which stands still unless moved. The
        // delay since the failed send is therefore exactly laterMs, whatever the requests took.
        m_fx->clock.advance(laterMs);
        fake().queue(Endpoints::codeRequest, refusal("cooldown", "cooldown", 429));
        QCOMPARE(awaitTask(model->requestCode(email)), result);
        QCOMPARE(model->message(), message);
    }

    void startDeviceLogin_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<OptDeviceLogin>("result");
        QTest::addColumn<OptText>("message");
        // The reply names no lifetime, so the third field stays empty; choosing a default is left
        // to the login screen's rules.
        QTest::newRow("code") << FakeService::Reply::json(
                                     "{\"code\":\"K7\",\"url\":\"https://x/K7\",\"interval\":5}")
                              << OptDeviceLogin(DeviceLogin{"K7", "https://x/K7", {}, 5}) << OptText();
        // A bare null is a valid answer meaning there is no code: an empty result but no message,
        // unlike the refusal in the next row.
        QTest::newRow("null") << FakeService::Reply::json("null") << OptDeviceLogin() << OptText();
        QTest::newRow("refused") << FakeService::Reply::json(unavailable, 503) << OptDeviceLogin()
                                 << OptText(unavailableText);
    }
    void startDeviceLogin()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(OptDeviceLogin, result);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        model->setMessage(QStringLiteral("старое"));
        fake().on(Endpoints::deviceLoginStart, reply);

        QCOMPARE(awaitTask(model->startDeviceLogin()), result);
        QCOMPARE(model->message(), message);
        QCOMPARE(bodyOf(fake().requests().value(0)), QJsonObject());
        QVERIFY(!model->busy());
    }

    void pollDeviceLogin_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<OptText>("message");
        QTest::newRow("approved, with a warning")
            << QByteArray(R"({"loggedIn":true,"warning":"Новое устройство"})") << true
            << OptText("Новое устройство");
        // Success without a warning leaves the message alone. The other logins clear it, but a
        // poll runs behind the screen and must not wipe what the user is reading.
        QTest::newRow("approved") << QByteArray(R"({"loggedIn":true,"pending":false})") << true
                                  << OptText("старое");
        QTest::newRow("pending") << QByteArray(R"({"pending":true})") << false << OptText("старое");
        // Neither the error nor the warning of a refused poll is shown; a warning counts only
        // together with a login.
        QTest::newRow("refused") << QByteArray(R"({"loggedIn":false,"error":"x","warning":"w"})") << false
                                 << OptText("старое");
    }
    void pollDeviceLogin()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, loggedIn);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        model->setMessage(QStringLiteral("старое"));
        serveLoggedIn();
        fake().on(Endpoints::deviceLoginPoll, FakeService::Reply::json(reply));
        QSignalSpy busy(model.get(), &AppModel::busyChanged);

        QCOMPARE(awaitTask(model->pollDeviceLogin(QStringLiteral("K7"))), loggedIn);
        QCOMPARE(bodyOf(fake().requests().value(0)), QJsonObject({{"code", "K7"}}));
        QCOMPARE(model->message(), message);
        // Polls repeat every few seconds, so they leave busy untouched; otherwise the controls
        // tied to it would change with each one.
        QCOMPARE(busy.count(), 0);
        // Only the status and the server list: the settings wait for the settings screen.
        const QStringList expected =
            loggedIn ? QStringList{"POST /api/login-device/poll", "GET /api/status", "GET /api/profiles"}
                     : QStringList{"POST /api/login-device/poll"};
        QCOMPARE(log(), expected);
        QCOMPARE(model->status().loggedIn, loggedIn);
        // Unlike the logins in loginCompletesInOrder(), this one neither sets up notifications nor
        // loads the settings.
        QVERIFY(!delegateInstalled());
        QVERIFY(!model->settingsLoaded());
    }

    void pollDeviceLoginFailureIsThrown()
    {
        const auto model = m_fx->make<OpenModel>();
        model->setMessage(QStringLiteral("старое"));
        fake().on(Endpoints::deviceLoginPoll, FakeService::Reply::json(unavailable, 503));
        QSignalSpy busy(model.get(), &AppModel::busyChanged);
        // A failed poll is thrown to the caller and not turned into a message, so that the QR
        // panel can react to it by asking for a new code without showing anything.
        QVERIFY_THROWS_EXCEPTION(APIError, awaitTask(model->pollDeviceLogin(QStringLiteral("K7"))));
        QCOMPARE(model->message(), OptText("старое"));
        QCOMPARE(busy.count(), 0);
    }

    void signupAnon_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<OptText>("words");
        QTest::addColumn<OptText>("message");
        QTest::newRow("words") << FakeService::Reply::json(R"({"words":"one two three"})")
                               << OptText("one two three") << OptText();
        // The words are the whole point of the reply, so one without them is a decoding failure
        // and not an account with an empty key.
        QTest::newRow("no words") << FakeService::Reply::json("{}") << OptText()
                                  << OptText(DecodeError::description());
        QTest::newRow("refused") << FakeService::Reply::json(unavailable, 503) << OptText()
                                 << OptText(unavailableText);
    }
    void signupAnon()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(OptText, words);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        fake().on(Endpoints::signupAnonymous, reply);

        QCOMPARE(awaitTask(model->signupAnon()), words);
        QCOMPARE(model->message(), message);
        // Creating the account does not log in.
        QCOMPARE(log(), QStringList{"POST /api/signup/anon"});
        QCOMPARE(bodyOf(fake().requests().value(0)), QJsonObject());
    }

    void signOutAndDeletion_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<OptText>("message");
        QTest::newRow("signed out") << "/api/logout" << FakeService::Reply::json(R"({"loggedIn":false})")
                                    << OptText();
        // The request succeeded, but the service still reports a login, so the sign-out counts as
        // failed.
        QTest::newRow("still logged in") << "/api/logout" << FakeService::Reply::json(R"({"loggedIn":true})")
                                         << OptText(AppModel::signOutFailedText);
        QTest::newRow("still logged in, service text")
            << "/api/logout" << FakeService::Reply::json(R"({"loggedIn":true,"error":"Выход не удался."})")
            << OptText("Выход не удался.");
        QTest::newRow("sign-out refused")
            << "/api/logout" << FakeService::Reply::json(unavailable, 503) << OptText(unavailableText);
        QTest::newRow("deleted") << "/api/account/delete" << FakeService::Reply::json(R"({"deleted":true})")
                                 << OptText();
        // Only an explicit "deleted": true counts; an empty object is treated like a refusal.
        QTest::newRow("deletion unconfirmed")
            << "/api/account/delete" << FakeService::Reply::json("{}") << OptText(AppModel::deleteFailedText);
        // Differs from sign-out: the service's own text in a successful reply is not shown, and
        // the fixed one is used.
        QTest::newRow("deletion declined")
            << "/api/account/delete" << FakeService::Reply::json(R"({"deleted":false,"error":"Нельзя."})")
            << OptText(AppModel::deleteFailedText);
        QTest::newRow("deletion refused")
            << "/api/account/delete" << FakeService::Reply::json(unavailable, 503)
            << OptText(unavailableText);
    }
    void signOutAndDeletion()
    {
        QFETCH(QString, path);
        QFETCH(FakeService::Reply, reply);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        // Fills the model as if in use: logged in, a server chosen, a list, a probe result and
        // settings, so that the checks can tell what is cleared from what stays.
        model->feed({});
        model->setSelected(QStringLiteral("country:DE"));
        model->setProfiles(decodeJson<ProfilesBody>(oneServer).profiles);
        model->setProbe({{QStringLiteral("🇩🇪 Берлин"), ProbeResult{}}});
        const Settings settings = decodeJson<Settings>(settingsJson);
        model->setSettings(settings);
        model->setSettingsLoaded(true);
        // The service reports the logged-out state from the start, but the model learns it only if
        // it asks again, which it does after a success alone.
        m_fx->serveStatus(R"("loggedIn":false)");
        fake().on("POST", path, reply);

        if (path == u"/api/logout")
            awaitTask(model->signOut());
        else
            awaitTask(model->deleteAccount());
        QCOMPARE(model->message(), message);
        QCOMPARE(bodyOf(fake().requests().value(0)), QJsonObject());
        QVERIFY(!model->busy());
        // In these rows success is exactly the case without a message. The checks below turn on
        // this: 1 status request and empty lists after a success, 0 requests and everything kept
        // after a failure.
        const bool done = !message;
        QCOMPARE(model->profiles().isEmpty(), done);
        QCOMPARE(model->probe().isEmpty(), done);
        QCOMPARE(m_fx->count(Endpoints::status), done ? 1 : 0);
        QCOMPARE(model->status().loggedIn, !done);
        // The rest stays for the next login.
        QCOMPARE(model->selected(), OptText("country:DE"));
        // The chosen server must survive in the preference store as well as in memory, or it would
        // be lost at the next launch.
        QCOMPARE(m_fx->defaults.store().string(AppModel::selectedKey), OptText("country:DE"));
        QCOMPARE(model->settings(), settings);
        QVERIFY(model->settingsLoaded());
    }

    // Each flow's model destroyed while its request is out: nothing follows.
    void destroyedWhileWaiting_data()
    {
        // One row for each flow, since each has its own continuation after the reply that must
        // notice the model has gone.
        QTest::addColumn<QString>("operation");
        for (const char* op : {"password", "key", "code", "requestCode", "startDeviceLogin",
                               "pollDeviceLogin", "signupAnon", "signOut", "deleteAccount"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void destroyedWhileWaiting()
    {
        QFETCH(QString, operation);
        // Every reply waits until the model is gone.
        const FakeService::Reply slow = FakeService::Reply::held(FakeService::Reply::json(
            R"({"loggedIn":true,"deleted":true,"words":"w","code":"c","url":"u","retryAfter":1})"));
        for (const char* path :
             {"/api/login", "/api/login-code/verify", "/api/login-code/request", "/api/login-device/start",
              "/api/login-device/poll", "/api/signup/anon", "/api/account/delete"})
            fake().on("POST", path, slow);
        // Sign-out needs a reply of its own: the shared one says "loggedIn": true, which would be
        // a failed sign-out and would never reach the steps that follow a success.
        fake().on(Endpoints::logout,
                  FakeService::Reply::held(FakeService::Reply::json(R"({"loggedIn":false})")));
        // The reload replies are not held, so a flow that wrongly went on would get them and raise
        // the request count.
        serveLoggedIn();
        auto model = m_fx->make<OpenModel>();
        // The lambda has no co_await, so it is an ordinary function that runs at once and returns
        // the model's task. Its captured references are used only during this call, while the
        // model still exists.
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            if (operation == u"password")
                return login(*model, Kind::password);
            if (operation == u"key")
                return login(*model, Kind::key);
            if (operation == u"code")
                return login(*model, Kind::code);
            if (operation == u"requestCode")
                return finish(model->requestCode(email));
            if (operation == u"startDeviceLogin")
                return finish(model->startDeviceLogin());
            if (operation == u"pollDeviceLogin")
                return finish(model->pollDeviceLogin(QStringLiteral("c")));
            if (operation == u"signupAnon")
                return finish(model->signupAnon());
            if (operation == u"signOut")
                return model->signOut();
            return model->deleteAccount();
        }();
        // Waits until the request has reached the service and is held there; destroying the model
        // any earlier would not test a reply in flight.
        QTRY_COMPARE(fake().heldCount(), 1);
        // The order matters: the model goes first, then the reply is let out, and only then is the
        // task awaited, so the flow resumes with its model already destroyed. Awaiting before the
        // release would wait for a reply still held back.
        model.reset();
        fake().release();
        awaitTask(std::move(task));
        QVERIFY(m_fx->service.drained());
        // The held request is the only one: after a reply that means success, no status or list
        // was asked for on behalf of the destroyed model.
        QCOMPARE(fake().requests().size(), 1);
    }
};

QUIB_TEST_MAIN(TestAccountFlows)
#include "tst_accountflows.moc"
