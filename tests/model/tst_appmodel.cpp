/*
 * Checks how the app model behaves without a service: what a new model looks like, what it
 * restores from stored values, when a change of selection reconnects, which setters signal, and
 * how values derived from a status report come out. Each test puts values in the store if it needs
 * them, then makes a model from the fixture, drives it through setters or fed reports, and reads
 * back properties, signal counts and stored keys. The order matters, because a value must be in
 * the store before the model is made to be restored, and a spy counts only signals sent after it
 * was attached. Connecting is observed through the connectCalls counter.
 */
#include "common/testmain.h"
#include "testmodel.h"

#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;

class TestAppModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;
    // Reaches into the current fixture, so it may be used only between init() and cleanup().
    UserDefaults& store() { return m_fixture->defaults.store(); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // the store or model state left by an earlier one.
    void init() { m_fixture = std::make_unique<ModelFixture>(); }
    // The models are locals of the test functions, so they are already destroyed when the fixture
    // goes.
    void cleanup() { m_fixture.reset(); }

    void initialState()
    {
        const auto model = m_fixture->make();
        QCOMPARE(model->selected(), OptText());
        QCOMPARE(model->lastProfile(), OptText());
        QCOMPARE(model->status(), Status{});
        // Comparing with Status{} would pass whatever the default state was, so the text itself is
        // pinned here.
        QCOMPARE(model->status().state, QStringLiteral("offline"));
        QCOMPARE(model->vpn(), VpnStatus::invalid);
        QVERIFY(!model->vpnKnown());
        QVERIFY(!model->ready());
        QVERIFY(!model->busy());
        QCOMPARE(model->message(), OptText());
        QVERIFY(model->profiles().isEmpty());
        QVERIFY(model->probe().isEmpty());
        QVERIFY(!model->probing());
        QCOMPARE(model->upRate(), 0.0);
        QCOMPARE(model->downRate(), 0.0);
        QVERIFY(model->downHistory().isEmpty());
        // Pinned on its own for the same reason: the comparison with Settings{} below would still
        // hold if the default were switched off.
        QVERIFY(model->settings().killSwitch);
        QCOMPARE(model->settings(), Settings{});
        QVERIFY(!model->settingsLoaded());
        QVERIFY(model->notices().isEmpty());
        QCOMPARE(model->policy(), std::optional<PolicyInfo>());
        QVERIFY(!model->updateBlocked());
        QVERIFY(!model->updateLater());
        QVERIFY(!model->updateRequired());
        QCOMPARE(model->phase(), AppModel::Phase::off);
        // The title is one space here, not an empty string, so code that tests it with isEmpty()
        // gets false.
        QCOMPARE(model->stateTitle(), QStringLiteral(" "));
        // Making a model with nothing stored must not write the key either.
        QVERIFY(!store().contains(AppModel::selectedKey));
    }

    void restoresSelection_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<OptText>("selected");
        // A flag emoji is two regional indicator letters, here D and E, which give the country
        // code; the city after it is dropped.
        QTest::newRow("flag and city") << QJsonValue("🇩🇪 Берлин") << OptText("country:DE");
        QTest::newRow("russian country name") << QJsonValue("Нидерланды 2") << OptText("country:NL");
        // A value already in the country: form is not normalised, so the lower-case code survives.
        QTest::newRow("country kept as written") << QJsonValue("country:nl") << OptText("country:nl");
        QTest::newRow("own server") << QJsonValue("own:7") << OptText("own:7");
        // No country is recognised in this text, so it passes through whole and is treated as a
        // server name.
        QTest::newRow("name without a country") << QJsonValue("Frankfurt 2") << OptText("Frankfurt 2");
        // A stored value of the wrong JSON type counts as no selection instead of being turned
        // into the text "true".
        QTest::newRow("not a text") << QJsonValue(true) << OptText();
    }
    void restoresSelection()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(OptText, selected);
        store().setValue(AppModel::selectedKey, stored);
        const auto model = m_fixture->make();
        QCOMPARE(model->selected(), selected);
        // The converted form is also what the store holds afterwards: "🇩🇪 Берлин" goes in and
        // "country:DE" is read back, so the next start finds the new form.
        QCOMPARE(store().string(AppModel::selectedKey), selected);
        // Restoring a selection is not a user's change and must not start a connection.
        QCOMPARE(model->connectCalls, 0);
    }

    void restoresLastProfile()
    {
        store().set(AppModel::lastProfileKey, QStringLiteral("🇩🇪 Берлин"));
        const auto model = m_fixture->make();
        // Unlike the selection, the last profile keeps its exact text, flag included, and it does
        // not become a selection.
        QCOMPARE(model->lastProfile(), OptText("🇩🇪 Берлин"));
        QCOMPARE(model->selected(), OptText());
    }

    void selectionChange_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("quiet");
        // A reconnect is expected only if the tunnel is up, which includes "recovering", the model
        // is not busy, and the change was not made quietly. Each of the rows expecting 0 breaks
        // one of these conditions.
        QTest::addColumn<int>("reconnects");
        QTest::newRow("connected, idle") << "connected" << false << false << 1;
        QTest::newRow("reasserting, idle") << "recovering" << false << false << 1;
        QTest::newRow("connected, busy") << "connected" << true << false << 0;
        QTest::newRow("connected, quiet") << "connected" << false << true << 0;
        QTest::newRow("connecting") << "connecting" << false << false << 0;
        QTest::newRow("disconnected") << "offline" << false << false << 0;
    }
    void selectionChange()
    {
        QFETCH(QString, state);
        QFETCH(bool, busy);
        QFETCH(bool, quiet);
        QFETCH(int, reconnects);
        const auto model = m_fixture->make();
        model->feed({{"state", state}});
        QCOMPARE(model->status().state, state);
        model->setBusy(busy);
        // A message is set first so that clearing it by the selection change can be seen.
        model->setMessage(QStringLiteral("Не удалось подключиться"));
        QSignalSpy changed(model.get(), &AppModel::selectedChanged);

        if (quiet)
            model->selectQuietly(QStringLiteral("country:DE"));
        else
            model->setSelected(QStringLiteral("country:DE"));

        // Both ways of selecting signal once, clear the message and write the store; they differ
        // only in the reconnect.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->message(), OptText());
        QCOMPARE(model->connectCalls, reconnects);
        QCOMPARE(store().string(AppModel::selectedKey), OptText("country:DE"));

        // Back to automatic removes the stored key.
        model->selectQuietly(std::nullopt);
        QVERIFY(!store().contains(AppModel::selectedKey));
        // The second change is quiet, so the count stays at what the first one left, for instance
        // 1 in the "connected, idle" row.
        QCOMPARE(model->connectCalls, reconnects);
    }

    void sameSelectionOnlyRewritesStore()
    {
        const auto model = m_fixture->make();
        model->feed({{"connected", true}, {"state", "connected"}});
        QCOMPARE(model->vpn(), VpnStatus::connected);
        model->setSelected(QStringLiteral("own:7"));
        QCOMPARE(model->connectCalls, 1);
        model->setMessage(QStringLiteral("Сообщение"));
        // The key is removed behind the model's back; otherwise a skipped write and a repeated
        // write would look the same.
        store().remove(AppModel::selectedKey);
        QSignalSpy changed(model.get(), &AppModel::selectedChanged);

        // Choosing the current value again is no change, so there is no signal, no reconnect and
        // no cleared message, but the key is still written and a lost entry comes back.
        model->setSelected(QStringLiteral("own:7"));

        QCOMPARE(changed.count(), 0);
        QCOMPARE(model->message(), OptText("Сообщение"));
        QCOMPARE(model->connectCalls, 1);
        QCOMPARE(store().string(AppModel::selectedKey), OptText("own:7"));
    }

    void equalValuesDoNotNotify()
    {
        const auto model = m_fixture->make();
        QSignalSpy status(model.get(), &AppModel::statusChanged);
        QSignalSpy tunnel(model.get(), &AppModel::tunnelChanged);
        QSignalSpy settings(model.get(), &AppModel::settingsChanged);
        QSignalSpy rate(model.get(), &AppModel::upRateChanged);
        QSignalSpy lastProfile(model.get(), &AppModel::lastProfileChanged);

        // One differing report raises both statusChanged and tunnelChanged, and repeating it
        // raises neither.
        const Status report = TestModel::report({{"profile", "A"}, {"up", 5}});
        model->storeStatus(report);
        model->storeStatus(report);
        QCOMPARE(status.count(), 1);
        QCOMPARE(tunnel.count(), 1);

        // A default Settings equals what a new model holds, so even this first call must stay
        // silent.
        Settings s;
        model->setSettings(s);
        QCOMPARE(settings.count(), 0);
        s.tunnel.mux = true;
        model->setSettings(s);
        model->setSettings(s);
        QCOMPARE(settings.count(), 1);

        model->setUpRate(1.5);
        model->setUpRate(1.5);
        QCOMPARE(rate.count(), 1);
        // A NaN never equals itself, so it always counts as a change.
        model->setUpRate(qQNaN());
        model->setUpRate(qQNaN());
        // One signal for the first 1.5, none for its repeat, and one for each NaN: 1 + 0 + 2 = 3.
        QCOMPARE(rate.count(), 3);

        model->setLastProfile(QStringLiteral("A"));
        model->setLastProfile(QStringLiteral("A"));
        QCOMPARE(lastProfile.count(), 1);
        QCOMPARE(store().string(AppModel::lastProfileKey), OptText("A"));
    }

    void probeAndLastBytesAlwaysNotify()
    {
        const auto model = m_fixture->make();
        QSignalSpy probe(model.get(), &AppModel::probeChanged);
        QSignalSpy lastBytes(model.get(), &AppModel::lastBytesChanged);
        // Unlike the setters above, these two signal on every call, even when an empty value
        // replaces an empty one. Adding an equality check to them would break this.
        model->setProbe({});
        model->setProbe({});
        QCOMPARE(probe.count(), 2);
        model->setLastBytes(std::nullopt);
        model->setLastBytes(std::nullopt);
        QCOMPARE(lastBytes.count(), 2);
    }

    void updateRequired_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QJsonValue>("update");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("later");
        // Across the rows the result is true when the user is logged in, the update is not
        // postponed, and either the service requires it or a connect was refused for it.
        // Postponing wins over both reasons at once, as the "postponed" row shows.
        QTest::addColumn<bool>("required");
        QTest::newRow("nothing") << true << QJsonValue() << false << false << false;
        QTest::newRow("service requires")
            << true << QJsonValue(QJsonObject{{"required", true}}) << false << false << true;
        QTest::newRow("service does not")
            << true << QJsonValue(QJsonObject{{"required", false}}) << false << false << false;
        QTest::newRow("connect refused") << true << QJsonValue() << true << false << true;
        QTest::newRow("postponed") << true << QJsonValue(QJsonObject{{"required", true}}) << true << true
                                   << false;
        QTest::newRow("logged out, blocked")
            << false << QJsonValue(QJsonObject{{"required", true}}) << true << false << false;
    }
    void updateRequired()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QJsonValue, update);
        QFETCH(bool, blocked);
        QFETCH(bool, later);
        QFETCH(bool, required);
        const auto model = m_fixture->make();
        QSignalSpy changed(model.get(), &AppModel::updateRequiredChanged);
        QJsonObject fields{{"loggedIn", loggedIn}};
        // A null value stands for a report with no update field at all, so it is left out and not
        // sent as JSON null.
        if (!update.isNull())
            fields.insert("update", update);
        model->storeStatus(TestModel::report(fields));
        model->setUpdateBlocked(blocked);
        model->setUpdateLater(later);
        QCOMPARE(model->updateRequired(), required);
        // The signal is expected even where the result stays false, as in the "nothing" row, so a
        // listener must read the value again and not take the signal for a flip.
        QVERIFY(!changed.isEmpty());
    }

    void since_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<OptText>("since");
        // An invalid QDateTime in this column means that since() must return nothing.
        QTest::addColumn<QDateTime>("expected");
        const QDateTime ten(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        QTest::newRow("utc") << "connected" << OptText("2026-03-01T10:00:00Z") << ten;
        // 13:00 at +03:00 is 13 - 3 = 10:00 UTC, the same instant as the row above.
        QTest::newRow("offset") << "connected" << OptText("2026-03-01T13:00:00+03:00") << ten;
        QTest::newRow("degraded is connected") << "degraded" << OptText("2026-03-01T10:00:00Z") << ten;
        QTest::newRow("reasserting") << "recovering" << OptText("2026-03-01T10:00:00Z") << QDateTime();
        QTest::newRow("disconnected") << "offline" << OptText("2026-03-01T10:00:00Z") << QDateTime();
        QTest::newRow("absent") << "connected" << OptText() << QDateTime();
        // From here on the tunnel is up but the text is refused: only whole seconds with Z or a
        // colon-separated offset are accepted, although some of these forms are valid ISO 8601.
        QTest::newRow("fraction") << "connected" << OptText("2026-03-01T10:00:00.5Z") << QDateTime();
        QTest::newRow("no zone") << "connected" << OptText("2026-03-01T10:00:00") << QDateTime();
        QTest::newRow("offset without colon")
            << "connected" << OptText("2026-03-01T10:00:00+0300") << QDateTime();
        QTest::newRow("no seconds") << "connected" << OptText("2026-03-01T10:00Z") << QDateTime();
        QTest::newRow("date only") << "connected" << OptText("2026-03-01") << QDateTime();
        // The shape is right, so this one has to fail as a calendar date.
        QTest::newRow("no such month") << "connected" << OptText("2026-13-01T10:00:00Z") << QDateTime();
        // In a regular expression a plain $ also matches before a final line break, so a pattern
        // ending in it would let this text through.
        QTest::newRow("trailing line break")
            << "connected" << OptText("2026-03-01T10:00:00Z\n") << QDateTime();
    }
    void since()
    {
        QFETCH(QString, state);
        QFETCH(OptText, since);
        QFETCH(QDateTime, expected);
        const auto model = m_fixture->make();
        Status s;
        s.state = state;
        s.since = since;
        model->storeStatus(s);
        // Storing a report does not by itself move the tunnel state, so the state is derived from
        // the same text and set by hand.
        model->setVpn(AppModel::vpnState(state));
        const auto got = model->since();
        QCOMPARE(got.has_value(), expected.isValid());
        // The line above already settles the empty case; reading an empty optional here would be
        // undefined behaviour.
        if (got)
            QCOMPARE(got->toUTC(), expected);
    }
};

QUIB_TEST_GUILESS_MAIN(TestAppModel)
#include "tst_appmodel.moc"
