/*
 * Checks how the model turns a service report into what the screens show: the tunnel state, the
 * phase, the title and the server name. A report's state word is first mapped to a VpnStatus, and
 * the other values are then derived from that status, the report's reason and profile, and the
 * remembered last server. A status the model sets itself outranks the one from the report, so the
 * tests feed the report first and override it afterwards. The last tests cover the change signal
 * and the blank title shown before the tunnel state is known.
 */
#include "common/testmain.h"
#include "testmodel.h"

#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;

class TestTunnelState : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;

private Q_SLOTS:
    // Runs before every data row, so no last server or status carries over from one row to the
    // next.
    void init() { m_fixture = std::make_unique<ModelFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void vpnState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<VpnStatus>("vpn");
        QTest::newRow("connected") << "connected" << VpnStatus::connected;
        QTest::newRow("degraded") << "degraded" << VpnStatus::connected;
        // The tunnel still carries traffic while switching or degraded, so both map to connected;
        // derived_data() tells them apart through improving.
        QTest::newRow("switching") << "switching" << VpnStatus::connected;
        QTest::newRow("recovering") << "recovering" << VpnStatus::reasserting;
        QTest::newRow("preparing") << "preparing" << VpnStatus::connecting;
        QTest::newRow("racing") << "racing" << VpnStatus::connecting;
        QTest::newRow("connecting") << "connecting" << VpnStatus::connecting;
        QTest::newRow("verifying") << "verifying" << VpnStatus::connecting;
        QTest::newRow("offline") << "offline" << VpnStatus::disconnected;
        // Matching is exact: another case or a leading space makes the word unknown.
        QTest::newRow("capitalised") << "Connected" << VpnStatus::disconnected;
        QTest::newRow("padded") << " connected" << VpnStatus::disconnected;
        QTest::newRow("empty") << "" << VpnStatus::disconnected;
        // Any word the mapping does not know reads as disconnected, so a state it has never heard
        // of cannot show as protected.
        QTest::newRow("unknown") << "disconnecting" << VpnStatus::disconnected;
    }
    void vpnState()
    {
        QFETCH(QString, state);
        QFETCH(VpnStatus, vpn);
        QCOMPARE(AppModel::vpnState(state), vpn);
    }

    // Each row: the service's report, an optional tunnel state the model set itself,
    // the remembered last server, and everything the screens derive from them.
    void derived_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<OptText>("profile");
        QTest::addColumn<OptText>("last");
        QTest::addColumn<int>("forced"); // a VpnStatus, or -1 to derive it from the state
        QTest::addColumn<bool>("looksUp");
        QTest::addColumn<bool>("recovering");
        QTest::addColumn<bool>("improving");
        QTest::addColumn<OptText>("shown");
        QTest::addColumn<AppModel::Phase>("phase");
        QTest::addColumn<QString>("title");
        using P = AppModel::Phase;
        // Works as a marker because the statuses forced below are not negative and derived()
        // applies just values from 0 up.
        const int derive = -1;
        const OptText none;

        QTest::newRow("offline") << "offline"
                                 << "" << OptText("A") << OptText("B") << derive << false << false << false
                                 << none << P::off << "Не защищено";
        QTest::newRow("connected") << "connected"
                                   << "" << OptText("A") << OptText("B") << derive << true << false << false
                                   << OptText("A") << P::on << "Защищено";
        // While the tunnel is up, an empty profile is treated like a missing one and the last
        // server is shown instead.
        QTest::newRow("connected, empty profile") << "connected"
                                                  << "" << OptText("") << OptText("B") << derive << true
                                                  << false << false << OptText("B") << P::on << "Защищено";
        QTest::newRow("connected, no profile") << "connected"
                                               << "" << none << OptText("B") << derive << true << false
                                               << false << OptText("B") << P::on << "Защищено";
        // Improving is true here while recovering is false: the first covers switching, degraded
        // and recovering, the second just recovering.
        QTest::newRow("switching") << "switching"
                                   << "" << OptText("A") << none << derive << true << false << true
                                   << OptText("A") << P::on << "Защищено";
        QTest::newRow("degraded") << "degraded"
                                  << "" << OptText("A") << none << derive << true << false << true
                                  << OptText("A") << P::on << "Защищено";
        // The phase stays on during recovery. Only the title changes, and no_network is the one
        // reason in these rows with a title of its own.
        QTest::newRow("recovering, no network") << "recovering"
                                                << "no_network" << OptText("A") << none << derive << true
                                                << true << true << OptText("A") << P::on << "Нет сети";
        QTest::newRow("recovering, other reason")
            << "recovering"
            << "timeout" << OptText("A") << none << derive << true << true << true << OptText("A") << P::on
            << "Восстанавливаю…";
        // With neither a profile nor a last server there is no name to show, even though the
        // tunnel looks up.
        QTest::newRow("recovering, no reason")
            << "recovering"
            << "" << none << none << derive << true << true << true << none << P::on << "Восстанавливаю…";
        // While connecting, the report's profile is ignored: A is given but nothing is shown.
        // Having no last server also makes the phase searching instead of connecting.
        QTest::newRow("connecting, no last server") << "racing"
                                                    << "" << OptText("A") << none << derive << false << false
                                                    << false << none << P::searching << "Подключаюсь…";
        QTest::newRow("connecting, last server")
            << "verifying"
            << "" << OptText("A") << OptText("B") << derive << false << false << false << OptText("B")
            << P::connecting << "Подключаюсь…";
        // The report still says connected, yet every derived value follows the forced status, so
        // the screen reacts before the service reports the change.
        QTest::newRow("disconnecting whatever the service says")
            << "connected"
            << "" << OptText("A") << OptText("B") << int(VpnStatus::disconnecting) << false << false << false
            << none << P::stopping << "Отключаюсь…";
        QTest::newRow("connecting set by the model")
            << "offline"
            << "" << none << none << int(VpnStatus::connecting) << false << false << false << none
            << P::searching << "Подключаюсь…";
        QTest::newRow("invalid") << "connected"
                                 << "" << OptText("A") << none << int(VpnStatus::invalid) << false << false
                                 << false << none << P::off << "Не защищено";
    }
    void derived()
    {
        QFETCH(QString, state);
        QFETCH(QString, reason);
        QFETCH(OptText, profile);
        QFETCH(OptText, last);
        QFETCH(int, forced);
        QFETCH(bool, looksUp);
        QFETCH(bool, recovering);
        QFETCH(bool, improving);
        QFETCH(OptText, shown);
        QFETCH(AppModel::Phase, phase);
        QFETCH(QString, title);

        const auto model = m_fixture->make();
        QJsonObject fields{{"state", state}};
        // Left out when empty, so these rows test a report without a reason and not one with an
        // empty reason.
        if (!reason.isEmpty())
            fields.insert("reason", reason);
        // An empty optional leaves the member out, while an optional holding "" sends it, which
        // keeps the two connected rows without a name distinct.
        if (profile)
            fields.insert("profile", *profile);
        model->feed(fields);
        // Has to follow feed(), which derives the tunnel state from the report and would overwrite
        // a status set earlier.
        if (forced >= 0)
            model->setVpn(VpnStatus(forced));
        // Set after the report, so the row's value is what the derived values see, whatever the
        // report did to the last server.
        model->setLastProfile(last);
        // Without this the title would stay blank and every title comparison would fail.
        model->setVpnKnown(true);

        QCOMPARE(model->looksUp(), looksUp);
        QCOMPARE(model->recovering(), recovering);
        QCOMPARE(model->improving(), improving);
        QCOMPARE(model->shownProfile(), shown);
        QCOMPARE(model->phase(), phase);
        QCOMPARE(model->stateTitle(), title);
    }

    void titleIsBlankUntilKnown()
    {
        const auto model = m_fixture->make();
        model->feed({{"state", "connected"}});
        // A single space and not an empty string, even though the report already says connected.
        QCOMPARE(model->stateTitle(), QStringLiteral(" "));
        QSignalSpy tunnel(model.get(), &AppModel::tunnelChanged);
        // The tunnel state itself does not change here, but the title does, so the change has to
        // be signalled or the screen would keep the blank.
        model->setVpnKnown(true);
        QCOMPARE(tunnel.count(), 1);
        QCOMPARE(model->stateTitle(), QStringLiteral("Защищено"));
    }

    void phaseOrder()
    {
        using P = AppModel::Phase;
        // The phases are compared by their order, so moving an enumerator changes results without
        // any compile error.
        QVERIFY(P::off < P::searching && P::searching < P::connecting && P::connecting < P::on &&
                P::on < P::stopping);
    }

    void derivedValuesNotify()
    {
        const auto model = m_fixture->make();
        QSignalSpy tunnel(model.get(), &AppModel::tunnelChanged);
        model->setVpn(VpnStatus::connecting);
        model->setLastProfile(QStringLiteral("A"));
        // The tunnel state and the last server already match this report. The signal still comes
        // because the stored status is new, which makes 3 signals for 3 changes.
        model->feed({{"state", "connecting"}, {"profile", "A"}});
        QCOMPARE(tunnel.count(), 3);
        // An identical report changes nothing and must stay silent, or each poll of a steady
        // tunnel would make the screens update again.
        model->feed({{"state", "connecting"}, {"profile", "A"}});
        QCOMPARE(tunnel.count(), 3);
    }
};

QUIB_TEST_GUILESS_MAIN(TestTunnelState)
#include "tst_tunnelstate.moc"
