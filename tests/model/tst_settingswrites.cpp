// Settings writes against the fake service, out-of-order replies included: only the
// latest write decides, a failed latest write restores the settings from just before
// it; and the policy, reset and crash-dismissal requests around them.

#include "common/testmain.h"
#include "testmodel.h"

#include "core/jsoncodec.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;
using OptPolicy = std::optional<PolicyInfo>;
// Needed for the "expected" columns of the two policy tables.
Q_DECLARE_METATYPE(OptPolicy)

namespace {

// Leaves most of the tunnel out, so those fields keep their defaults. The value 5 already holds
// the malware bit but not the bits that changeA and changeB add.
const QByteArray loadedJson =
    R"({"autoConnect":false,"killSwitch":false,"lanAllowed":false,"tunnel":{"dns":"quad9","dnsBlock":5}})";
const QByteArray policyJson = R"({"version":3,"userSet":["tunnel.mux"]})";

Settings loaded()
{
    return decodeJson<Settings>(loadedJson);
}

// What the service stores for a write: the request with a value of its own.
FakeService::Reply stored(const FakeService::Request& r, const QString& dns)
{
    // The reply echoes the request except for the resolver. A test can then see from tunnel.dns
    // whether the model took the reply, and whose it was. toObject() returns a copy, so the
    // changed tunnel has to be put back into the body.
    QJsonObject body = bodyOf(r);
    QJsonObject tunnel = body.value("tunnel").toObject();
    tunnel.insert("dns", dns);
    body.insert("tunnel", tunnel);
    return FakeService::Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Two writes: A turns auto-connect on, B turns LAN access on. Tells them apart by body.
bool isWriteA(const FakeService::Request& r)
{
    // B is made on top of A and sends auto-connect as well, so only LAN access tells the two
    // apart.
    return !bodyOf(r).value("lanAllowed").toBool();
}

// Each change sets a switch of its own and a bit in the shared dnsBlock, so a change lost from
// either place shows up.
void changeA(Settings& s)
{
    s.autoConnect = true;
    s.tunnel.dnsBlock |= qint64(DnsBlock::trackers);
}

void changeB(Settings& s)
{
    s.lanAllowed = true;
    s.tunnel.dnsBlock |= qint64(DnsBlock::gambling);
}

} // namespace

// Most tests plant loaded settings, call update() and then decide through held replies in which
// order the service answers. update() returns nothing to wait for, so they watch the effects: the
// model's state, the requests counted and the replies still held.
class TestSettingsWrites : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;
    FakeService& fake() { return m_fx->fake(); }

    // Sends the held reply to write A (or B) and waits until the model has handled it.
    void answerWrite(bool a)
    {
        // Searches by content because two requests need not arrive in the order they were made.
        // The write must already be held, so callers wait for heldCount() first.
        for (int i = 0; i < fake().heldCount(); ++i) {
            if (isWriteA(fake().heldRequest(i)) == a) {
                fake().release(i);
                QVERIFY(m_fx->service.settled());
                return;
            }
        }
        QFAIL("that write is not waiting");
    }

    // Sets the record and the loaded flag directly, without a request, so update() is accepted at
    // once and the count of settings reads starts at zero.
    std::unique_ptr<OpenModel> loadedModel()
    {
        auto model = m_fx->make<OpenModel>();
        model->setSettings(loaded());
        model->setSettingsLoaded(true);
        return model;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ModelFixture>();
        // A write that succeeds as the latest one loads the policy afterwards, so a reply is
        // prepared for every test.
        fake().on(Endpoints::policy, FakeService::Reply::json(policyJson));
    }
    void cleanup() { m_fx.reset(); }

    void refusedUntilLoaded()
    {
        const auto model = m_fx->make<OpenModel>();
        fake().on(Endpoints::settings, FakeService::Reply::json(loadedJson));
        fake().on(Endpoints::settingsWrite, [](const FakeService::Request& r) { return stored(r, "quad9"); });
        QSignalSpy changed(model.get(), &AppModel::settingsChanged);

        // Made before anything is loaded: the change is refused with a message, and the call
        // itself starts the loading, as nothing else here does.
        model->update([](Settings& s) { s.autoConnect = true; });
        QCOMPARE(model->message(), OptText(AppModel::settingsLoadingText));
        QCOMPARE(model->settings(), Settings());
        QCOMPARE(changed.count(), 0);
        QTRY_VERIFY(model->settingsLoaded());
        // The refused change is dropped, not kept for later: auto-connect is off as loaded, and no
        // write was sent.
        QCOMPARE(model->settings(), loaded());
        QCOMPARE(m_fx->count(Endpoints::settings), 1);
        QCOMPARE(m_fx->count(Endpoints::settingsWrite), 0);

        // Once loaded, the same change goes through.
        model->update([](Settings& s) { s.autoConnect = true; });
        // Checked without waiting: the change shows before the service has replied.
        QVERIFY(model->settings().autoConnect);
        // The policy is read after the reply to the write, so seeing that request means the write
        // is over and the counts below are final.
        QTRY_COMPARE(m_fx->count(Endpoints::policy), 1);
        QCOMPARE(m_fx->count(Endpoints::settingsWrite), 1);
        QCOMPARE(m_fx->count(Endpoints::settings), 1);
    }

    void unchangedRecordSendsNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("switch to its own state") << 0;
        QTest::newRow("resolver already chosen") << 1;
        QTest::newRow("category already blocked") << 2;
        QTest::newRow("entry already automatic") << 3;
    }
    void unchangedRecordSendsNothing()
    {
        QFETCH(int, row);
        const auto model = loadedModel();
        // A write in flight whose reply differs from what was sent.
        fake().on(Endpoints::settingsWrite, [](const FakeService::Request& r) {
            return FakeService::Reply::held(stored(r, "adguard"));
        });
        model->update([](Settings& s) { s.autoConnect = true; });
        QTRY_COMPARE(fake().heldCount(), 1);

        // Created after the first update, whose own change must not be counted.
        QSignalSpy changed(model.get(), &AppModel::settingsChanged);
        // Every branch assigns what the record already holds: the malware bit is part of 5, and
        // the entry is empty because the loaded record does not name one.
        model->update([row](Settings& s) {
            if (row == 0)
                s.killSwitch = false;
            else if (row == 1)
                s.tunnel.dns = QStringLiteral("quad9");
            else if (row == 2)
                s.tunnel.dnsBlock |= qint64(DnsBlock::malware);
            else
                s.tunnel.multihopEntry.clear();
        });
        QCOMPARE(changed.count(), 0);

        // The counter did not move: the earlier write is still the latest and its reply counts.
        fake().release();
        // Had the empty change counted as a newer write, this reply would be dropped and the
        // resolver would stay "quad9".
        QTRY_COMPARE(model->settings().tunnel.dns, QStringLiteral("adguard"));
        QVERIFY(model->settings().autoConnect);
        QCOMPARE(m_fx->count(Endpoints::settingsWrite), 1);
    }

    void latestReplyWins()
    {
        const auto model = loadedModel();
        model->setMessage(QStringLiteral("старое"));
        // A's reply waits until B's is in.
        fake().on(Endpoints::settingsWrite, [](const FakeService::Request& r) {
            // The resolver names the reply that was taken: "google" for A, "adguard" for B.
            return isWriteA(r) ? FakeService::Reply::held(stored(r, "google")) : stored(r, "adguard");
        });
        QSignalSpy busy(model.get(), &AppModel::busyChanged);

        // Nothing waits between the two updates, so A is still unanswered when B is made.
        model->update(changeA);
        model->update(changeB);
        Settings both = loaded();
        changeA(both);
        changeB(both);
        QCOMPARE(model->settings(), both); // shown at once, before any reply

        QTRY_COMPARE(model->settings().tunnel.dns, QStringLiteral("adguard"));
        QTRY_COMPARE(model->policy(), OptPolicy(decodeJson<PolicyInfo>(policyJson)));
        // B carries A's change as well: the whole record as the model holds it.
        const auto sent = fake().requests(Endpoints::settingsWrite);
        QCOMPARE(sent.size(), 2);
        // The requests may have arrived in either order, so B is picked by its content.
        const QJsonObject bBody = bodyOf(isWriteA(sent.at(0)) ? sent.at(1) : sent.at(0));
        QCOMPARE(bBody, QJsonDocument::fromJson(encodeJson(both)).object());
        // The loaded record named two tunnel fields. The write still sends all 16, defaults
        // included.
        QCOMPARE(bBody.value("tunnel").toObject().size(), 16);
        // 5 was loaded, and 2 and 8 are the bits of the two changes, 15 together. B would lack A's
        // bit if it had been built from the loaded record.
        QCOMPARE(bBody.value("tunnel").toObject().value("dnsBlock").toInt(), 5 | 2 | 8);

        // A's late reply is dropped and loads no policy.
        QCOMPARE(fake().heldCount(), 1);
        fake().release();
        // Waits until nothing is left to handle. Without it the checks below could pass before the
        // late reply had any chance to do harm.
        QVERIFY(m_fx->service.drained());
        Settings expected = both;
        expected.tunnel.dns = QStringLiteral("adguard");
        QCOMPARE(model->settings(), expected);
        QCOMPARE(m_fx->count(Endpoints::policy), 1);
        QCOMPARE(model->message(), OptText(QStringLiteral("старое")));
        // Settings writes do not raise the busy flag, so the screens stay usable while one is out.
        QCOMPARE(busy.count(), 0);
    }

    void failedLatestWriteRestores_data()
    {
        QTest::addColumn<FakeService::Reply>("replyA");
        QTest::addColumn<FakeService::Reply>("replyB");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<QString>("message");
        // A's reply is the record as loaded, with auto-connect off. If the model took it, A's
        // change would vanish, which the final comparison would catch.
        QTest::newRow("A answered while B is in flight")
            << FakeService::Reply::json(loadedJson) << FakeService::Reply::json(unavailable, 503) << true
            << unavailableText;
        QTest::newRow("A answered after B failed")
            << FakeService::Reply::json(loadedJson) << FakeService::Reply::json(unavailable, 503) << false
            << unavailableText;
        QTest::newRow("both fail") << FakeService::Reply::json(R"({"error":"boom"})", 500)
                                   << FakeService::Reply::json(unavailable, 503) << false << unavailableText;
        // The request succeeds, but 1 is not a boolean, so the reply cannot be decoded. That
        // counts as a failed write and brings the decoder's own message.
        QTest::newRow("B unreadable")
            << FakeService::Reply::json(loadedJson) << FakeService::Reply::json(R"({"autoConnect":1})")
            << true << DecodeError::description();
    }
    void failedLatestWriteRestores()
    {
        QFETCH(FakeService::Reply, replyA);
        QFETCH(FakeService::Reply, replyB);
        QFETCH(bool, aFirst);
        QFETCH(QString, message);
        const auto model = loadedModel();
        fake().on(Endpoints::settingsWrite, [replyA, replyB](const FakeService::Request& r) {
            // Both replies are held, so the test alone decides which one arrives first.
            return FakeService::Reply::held(isWriteA(r) ? replyA : replyB);
        });
        model->update(changeA);
        model->update(changeB);
        // Both writes must be waiting, as answerWrite looks only at what is held at that moment.
        QTRY_COMPARE(fake().heldCount(), 2);
        answerWrite(aFirst);
        answerWrite(!aFirst);

        QTRY_COMPARE(model->message(), OptText(message));
        QVERIFY(m_fx->service.drained());
        // The state just before B, which still holds A's change.
        Settings beforeB = loaded();
        // A's change stays even in the row where A fails too: its reply is outdated by then, and
        // B's failure goes back one step, not to the loaded record.
        changeA(beforeB);
        QCOMPARE(model->settings(), beforeB);
        QCOMPARE(model->message(), OptText(message));
        // B failed and A was no longer the latest, so neither reply leads to a policy read.
        QCOMPARE(m_fx->count(Endpoints::policy), 0);
    }

    void earlierFailureLeavesNoTrace()
    {
        const auto model = loadedModel();
        model->setMessage(QStringLiteral("старое"));
        // A fails after B is in.
        fake().on(Endpoints::settingsWrite, [](const FakeService::Request& r) {
            return isWriteA(r) ? FakeService::Reply::held(FakeService::Reply::json(unavailable, 503))
                               : stored(r, "google");
        });
        model->update(changeA);
        model->update(changeB);
        // The policy read shows that B's reply was taken, so A's failure released below is certain
        // to come late.
        QTRY_COMPARE(m_fx->count(Endpoints::policy), 1);
        QVERIFY(m_fx->service.settled());
        QCOMPARE(fake().heldCount(), 1);
        fake().release();
        QVERIFY(m_fx->service.drained());
        Settings expected = loaded();
        changeA(expected);
        changeB(expected);
        expected.tunnel.dns = QStringLiteral("google");
        // Restoring for A would go back to the record before A and wipe out B's accepted change
        // with it.
        QCOMPARE(model->settings(), expected);
        QCOMPARE(model->message(), OptText(QStringLiteral("старое")));
    }

    void loadPolicy_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<OptPolicy>("expected");
        const PolicyInfo first = decodeJson<PolicyInfo>(policyJson);
        QTest::newRow("record") << FakeService::Reply::json(R"({"version":4})")
                                << OptPolicy(PolicyInfo{4, {}});
        // A null reply leaves the known policy alone here, whereas resetPolicy takes it as "no
        // policy".
        QTest::newRow("null keeps") << FakeService::Reply::json("null") << OptPolicy(first);
        QTest::newRow("failure keeps") << FakeService::Reply::json(unavailable, 503) << OptPolicy(first);
        // The version is missing, so the record cannot be decoded and the known policy stays.
        QTest::newRow("unreadable keeps")
            << FakeService::Reply::json(R"({"userSet":[]})") << OptPolicy(first);
    }
    void loadPolicy()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(OptPolicy, expected);
        const auto model = loadedModel();
        // The first load gives the model version 3, so the next reply has something to replace or
        // to leave alone.
        awaitTask(model->loadPolicy());
        QCOMPARE(model->policy(), OptPolicy(decodeJson<PolicyInfo>(policyJson)));
        fake().on(Endpoints::policy, reply);
        awaitTask(model->loadPolicy());
        QCOMPARE(model->policy(), expected);
        // A failed or unreadable policy read is silent: none of the rows puts up a message.
        QCOMPARE(model->message(), OptText());
    }

    void resetPolicy_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<OptPolicy>("expected");
        QTest::addColumn<OptText>("message");
        const PolicyInfo first = decodeJson<PolicyInfo>(policyJson);
        QTest::newRow("record") << FakeService::Reply::json(R"({"version":5,"userSet":[]})")
                                << OptPolicy(PolicyInfo{5, QStringList()}) << OptText();
        QTest::newRow("null clears") << FakeService::Reply::json("null") << OptPolicy() << OptText();
        QTest::newRow("failure") << FakeService::Reply::json(unavailable, 503) << OptPolicy(first)
                                 << OptText(unavailableText);
    }
    void resetPolicy()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(OptPolicy, expected);
        QFETCH(OptText, message);
        const auto model = loadedModel();
        awaitTask(model->loadPolicy());
        // A reset that succeeds clears this old message, and one that fails replaces it.
        model->setMessage(QStringLiteral("старое"));
        fake().on(Endpoints::policyReset, reply);
        QSignalSpy busy(model.get(), &AppModel::busyChanged);

        awaitTask(model->resetPolicy());
        QCOMPARE(model->policy(), expected);
        QCOMPARE(model->message(), message);
        // Up and down once. The reset shows as busy, unlike settings writes and resetSettings.
        QCOMPARE(busy.count(), 2);
        QVERIFY(!model->busy());
        QCOMPARE(bodyOf(fake().requests(Endpoints::policyReset).value(0)), QJsonObject());
    }

    void resetSettings_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<bool>("accepted");
        // The value of "ok" is not looked at: a reply that arrives without an error counts as
        // accepted, here with false and in the next row with no "ok" at all.
        QTest::newRow("own, ok false") << true << FakeService::Reply::json(R"({"ok":false})") << true;
        QTest::newRow("own, no ok") << true << FakeService::Reply::json("{}") << true;
        QTest::newRow("recommended, ok") << false << FakeService::Reply::json(R"({"ok":true})") << true;
        QTest::newRow("refused") << true << FakeService::Reply::json(unavailable, 503) << false;
    }
    void resetSettings()
    {
        QFETCH(bool, own);
        QFETCH(FakeService::Reply, reply);
        QFETCH(bool, accepted);
        const auto model = loadedModel();
        model->setMessage(QStringLiteral("старое"));
        fake().on(Endpoints::reset, reply);
        // All three switches differ from the loaded record, so a reload cannot be mistaken for the
        // old settings.
        fake().on(Endpoints::settings,
                  FakeService::Reply::json(
                      R"({"autoConnect":true,"killSwitch":true,"lanAllowed":true,"tunnel":{}})"));
        QSignalSpy busy(model.get(), &AppModel::busyChanged);

        QCOMPARE(awaitTask(model->resetSettings(own)), accepted);
        QCOMPARE(bodyOf(fake().requests(Endpoints::reset).value(0)), QJsonObject({{"own", own}}));
        QCOMPARE(busy.count(), 0);
        if (accepted) {
            // An accepted reset does not return the new settings, so the model reads them again,
            // once. A refused one reads nothing and leaves them as they were.
            QCOMPARE(m_fx->count(Endpoints::settings), 1);
            QCOMPARE(model->settings(),
                     decodeJson<Settings>(
                         R"({"autoConnect":true,"killSwitch":true,"lanAllowed":true,"tunnel":{}})"));
            QCOMPARE(model->message(), OptText(QStringLiteral("старое")));
        } else {
            QCOMPARE(m_fx->count(Endpoints::settings), 0);
            QCOMPARE(model->settings(), loaded());
            QCOMPARE(model->message(), OptText(unavailableText));
        }
    }

    void dismissCrashRefreshesTheStatus_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::newRow("sent") << FakeService::Reply::json(R"({"sent":false})");
        QTest::newRow("null") << FakeService::Reply::json("null");
        QTest::newRow("refused") << FakeService::Reply::json(unavailable, 503);
    }
    void dismissCrashRefreshesTheStatus()
    {
        QFETCH(FakeService::Reply, reply);
        const auto model = loadedModel();
        // Starts with a crash reported, so there is something for the later status to clear.
        model->feed({{"crashed", true}});
        m_fx->serveStatus();
        fake().on(Endpoints::bugReport, reply);

        awaitTask(model->dismissCrash());
        // Dismissing goes through the bug report request, with an empty text and contact and
        // "dismiss" set.
        const QJsonObject dismiss{{"text", ""}, {"contact", ""}, {"logs", true}, {"dismiss", true}};
        QCOMPARE(bodyOf(fake().requests(Endpoints::bugReport).value(0)), dismiss);
        // The status is read once in every row, even when the dismissal was refused. The crash
        // mark goes because the new status does not carry it, and a refusal shows no message.
        QCOMPARE(m_fx->count(Endpoints::status), 1);
        QCOMPARE(model->status().crashed, std::optional<bool>());
        QCOMPARE(model->message(), OptText());
    }

    // Each operation's model destroyed while its request is out: nothing follows.
    void destroyedWhileWaiting_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"update", "loadPolicy", "resetPolicy", "resetSettings", "dismissCrash"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void destroyedWhileWaiting()
    {
        QFETCH(QString, operation);
        // Every reply waits until the model is gone.
        for (const char* path : {"/api/settings", "/api/policy/reset", "/api/reset", "/api/bugreport"})
            fake().on("POST", path, FakeService::Reply::held(FakeService::Reply::json(loadedJson)));
        fake().on(Endpoints::policy, FakeService::Reply::held(FakeService::Reply::json(policyJson)));
        auto model = loadedModel();
        // Starts the chosen operation and gives all of them one task type. This lambda has no
        // co_await of its own, so it is a plain function and its references are used only during
        // the call.
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            if (operation == u"update") {
                // update() has no task to hand back, so an empty coroutine stands in for one.
                model->update(changeA);
                return []() -> QCoro::Task<> { co_return; }();
            }
            if (operation == u"loadPolicy")
                return model->loadPolicy();
            if (operation == u"resetPolicy")
                return model->resetPolicy();
            if (operation == u"dismissCrash")
                return model->dismissCrash();
            // The wrapper drops the bool. The task is passed as a parameter because parameters
            // live in the coroutine's frame, while a capture would be gone with the temporary
            // lambda.
            return [](QCoro::Task<bool> t) -> QCoro::Task<> { co_await t; }(model->resetSettings(true));
        }();
        // The request must be out before the model goes, or the test would only cover an operation
        // that had not started.
        QTRY_COMPARE(fake().heldCount(), 1);
        model.reset();
        fake().release();
        // The task must still come to an end with its model gone. A coroutine left waiting forever
        // would hang here.
        awaitTask(std::move(task));
        QVERIFY(m_fx->service.drained());
        // Only the operation's own request: no policy read after the write, no settings read after
        // the reset and no status read after the dismissal.
        QCOMPARE(fake().requests().size(), 1);
    }
};

QUIB_TEST_MAIN(TestSettingsWrites)
#include "tst_settingswrites.moc"
