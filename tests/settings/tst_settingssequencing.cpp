// Settings writes as a user meets them on the live screen: a flip before the settings
// have loaded, a choice that changes nothing, overlapping writes whose older reply comes
// last, and a latest write that fails. Replies are held by the fake service and
// released in the order each case needs.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "core/jsoncodec.h"
#include "core/l10n.h"
#include "design/kit/quibchoice.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "settings/advancedsettings.h"

#include <QSignalSpy>

using namespace settingstest;
using OptText = std::optional<QString>;

namespace {

// Finds a switch by the name used in the data rows. Two are named parts of the screen; any other
// name is looked up as an object name inside the advanced area, which must be open, as its pointer
// is null otherwise.
SettingsToggle* toggleNamed(SettingsView* view, const QString& name)
{
    if (name == u"autoConnect")
        return view->parts().autoConnect;
    if (name == u"lanAllowed")
        return view->parts().lan;
    return view->parts().advanced->findChild<SettingsToggle*>(name);
}

// The model's side of toggleNamed(). Every name without a branch of its own reads the multiplexing
// value, so a new data row for another switch needs a branch here.
bool settingOf(const Settings& s, const QString& name)
{
    if (name == u"autoConnect")
        return s.autoConnect;
    if (name == u"lanAllowed")
        return s.lanAllowed;
    return s.tunnel.mux;
}

// Picks the option at `index` of a picker row through its popover.
void pick(SettingsPicker* row, int index)
{
    // The click has to come first, because it opens the popover that popup() is then asked for.
    // Without one the check fails the test and returns before choose() is reached.
    row->choice()->click();
    QuibChoicePopup* popup = row->choice()->popup();
    QVERIFY(popup);
    popup->choose(index);
}
} // namespace

// Each test holds the service's replies, lets the screen change optimistically, then releases the
// replies by index. A released reply leaves the held list and later ones move down, which is why
// release(0) so often means "the one that is left".
class TestSettingsSequencing : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;
    FakeService& fake() { return m_f->fake(); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup() { m_f.reset(); }

    void flipBeforeFirstLoad_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("auto-connect") << "autoConnect";
        QTest::newRow("LAN access") << "lanAllowed";
        QTest::newRow("multiplexing") << "mux";
    }
    void flipBeforeFirstLoad()
    {
        QFETCH(QString, row);
        // Needed for the multiplexing row, whose switch sits in the advanced area; the other two
        // rows do not depend on it.
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        // A held reply counts as a request received but stays unanswered until released, which
        // keeps the screen in its state before loading for as long as the test needs.
        fake().on(Endpoints::settings, FakeService::Reply::held(FakeService::Reply::json(loadedJson)));
        m_f->open();
        // The appearance task has asked for the settings; they have not come.
        QTRY_COMPARE(fake().heldCount(), 1);
        SettingsToggle* toggle = toggleNamed(m_f->view, row);
        QVERIFY(toggle);
        QVERIFY(!toggle->shown());

        toggle->control()->click();
        QVERIFY(!toggle->shown()); // sprang back: the model refused
        QCOMPARE(m_f->model->message(), OptText(AppModel::settingsLoadingText));
        QVERIFY(m_f->view->parts().banner->isVisible());
        QCOMPARE(m_f->view->parts().banner->shownLabel(), L(AppModel::settingsLoadingText));
        // The refusal started a load of its own.
        QTRY_COMPARE(fake().heldCount(), 2);

        // Two loads are waiting, the screen's and the one the refusal started. Releasing index 0
        // twice answers both, oldest first.
        fake().release(0);
        fake().release(0);
        QTRY_VERIFY(m_f->model->settingsLoaded());
        // The switch now shows the loaded value instead of its state before loading.
        QCOMPARE(toggle->shown(), settingOf(m_f->model->settings(), row));

        // Loaded now: the same flip goes through and is the only write sent.
        toggle->control()->click();
        QVERIFY(toggle->shown());
        // A count of one also shows that the refused flip was not kept and sent once loading
        // finished.
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        const Settings sent = decodeJson<Settings>(fake().requests(Endpoints::settingsWrite).at(0).body);
        QVERIFY(settingOf(sent, row));
    }

    void unchangedChoiceSendsNothing_data()
    {
        // "same" and "other" are positions in the popover: the first is the option already in
        // force, the second a different one. For "ipMode" these are 0 and 2.
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("same");
        QTest::addColumn<int>("other");
        QTest::newRow("IP mode") << "ipMode" << 0 << 2;
        QTest::newRow("method") << "method" << 0 << 3;
        QTest::newRow("fragmentation") << "dpi" << 0 << 1;
    }
    void unchangedChoiceSendsNothing()
    {
        QFETCH(QString, row);
        QFETCH(int, same);
        QFETCH(int, other);
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        m_f->openLoaded();
        auto* picker = m_f->view->parts().advanced->findChild<SettingsPicker*>(row);
        QVERIFY(picker);
        // The spy starts after loading, so the change signals of the load itself are not counted.
        QSignalSpy changed(m_f->model.get(), &AppModel::settingsChanged);

        pick(picker, same);
        QCOMPARE(changed.count(), 0);
        const QString before = picker->choice()->shownLabel();

        // A real change afterwards is the first and only write.
        pick(picker, other);
        QVERIFY(picker->choice()->shownLabel() != before);
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        // The first wait ends as soon as one write has arrived. The round trip gives a second one
        // time to show up before the count is checked again.
        m_f->roundTrip();
        QCOMPARE(fake().count(Endpoints::settingsWrite), 1);
    }

    void overlappingWritesOlderReplyLast()
    {
        m_f->openLoaded();
        // Opening has already asked for the policy, so later counts are measured from here.
        const int policyLoads = fake().count(Endpoints::policy);
        // The reply is chosen by the request's body: only the second write has LAN access switched
        // on. The DNS name in each reply then tells which of them the model took over.
        fake().on(Endpoints::settingsWrite, [](const FakeService::Request& r) {
            // A (auto-connect) is stored with Google, B (LAN) with AdGuard.
            return FakeService::Reply::held(
                stored(r, bodyOf(r).value("lanAllowed").toBool() ? "adguard" : "google"));
        });
        m_f->view->parts().autoConnect->control()->click();
        m_f->view->parts().lan->control()->click();
        QVERIFY(m_f->view->parts().autoConnect->shown());
        QVERIFY(m_f->view->parts().lan->shown());
        QTRY_COMPARE(fake().heldCount(), 2);
        // The writes may reach the service in either order, so B is found by its body and not by
        // its position.
        const int b = bodyOf(fake().heldRequest(0)).value("lanAllowed").toBool() ? 0 : 1;

        fake().release(b);
        // B is the newest write, so its reply is applied, and one more policy load follows.
        QTRY_COMPARE(m_f->model->settings().tunnel.dns, QStringLiteral("adguard"));
        QTRY_COMPARE(fake().count(Endpoints::policy), policyLoads + 1);

        // A's reply comes last and is dropped.
        fake().release(0);
        // A dropped reply changes nothing that could be waited for. The round trip lets it be
        // handled before the checks that everything stayed as B left it, the policy count
        // included.
        m_f->roundTrip();
        QCOMPARE(m_f->model->settings().tunnel.dns, QStringLiteral("adguard"));
        QVERIFY(m_f->view->parts().autoConnect->shown());
        QVERIFY(m_f->view->parts().lan->shown());
        QCOMPARE(fake().count(Endpoints::policy), policyLoads + 1);
        QCOMPARE(m_f->model->message(), OptText());
    }

    void latestWriteFails_data()
    {
        QTest::addColumn<bool>("olderFirst");
        QTest::newRow("older reply first") << true;
        QTest::newRow("older reply last") << false;
    }
    void latestWriteFails()
    {
        QFETCH(bool, olderFirst);
        m_f->openLoaded();
        // B, the write with LAN access on, fails with a 503, while A would be stored with
        // "google". Seeing "google" in the model would mean that A's outdated reply had been
        // applied.
        fake().on(Endpoints::settingsWrite, [](const FakeService::Request& r) {
            if (bodyOf(r).value("lanAllowed").toBool())
                return FakeService::Reply::held(
                    FakeService::Reply::json(R"({"error":"сервис временно недоступен"})", 503));
            return FakeService::Reply::held(stored(r, "google"));
        });
        m_f->view->parts().autoConnect->control()->click();
        m_f->view->parts().lan->control()->click();
        QTRY_COMPARE(fake().heldCount(), 2);
        const int b = bodyOf(fake().heldRequest(0)).value("lanAllowed").toBool() ? 0 : 1;

        if (olderFirst) {
            // With two replies held the other index is 1 - b: if B is at 0, A is at 1. Once A is
            // released, B is at 0 in either case.
            fake().release(1 - b);
            m_f->roundTrip();
            fake().release(0);
        } else {
            // Here the failure arrives while A is still unanswered, so the model must undo B
            // without knowing how A ended.
            fake().release(b);
        }
        QTRY_COMPARE(m_f->model->message(), OptText(unavailableText));
        // Back to just before B: A's change stays, B's goes.
        QVERIFY(m_f->view->parts().autoConnect->shown());
        QVERIFY(!m_f->view->parts().lan->shown());
        // "quad9" stays in both orders. Even when A's reply comes first it is passed over, because
        // B had already been sent.
        QCOMPARE(m_f->model->settings().tunnel.dns, QStringLiteral("quad9"));
        QCOMPARE(m_f->view->parts().banner->shownLabel(), L(unavailableText));
        if (!olderFirst) {
            // A's late success must not be applied after B's failure either; the switch keeps A's
            // flip through the rollback alone.
            fake().release(0);
            m_f->roundTrip();
            QCOMPARE(m_f->model->settings().tunnel.dns, QStringLiteral("quad9"));
            QVERIFY(m_f->view->parts().autoConnect->shown());
        }
    }

    void portRowWritesTheChosenNumber_data()
    {
        // "option" is the position in the popover, "written" the number in the request and "shown"
        // the label afterwards. Position 4 writes 4500, and the automatic choice at position 0
        // writes 0.
        QTest::addColumn<int>("option");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4500 · IPsec") << 4 << qint64(4500) << "4500 · IPsec";
        QTest::newRow("Авто") << 0 << qint64(0) << "Авто";
        QTest::newRow("53 · DNS") << 2 << qint64(53) << "53 · DNS";
    }
    void portRowWritesTheChosenNumber()
    {
        QFETCH(int, option);
        QFETCH(qint64, written);
        QFETCH(QString, shown);
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        m_f->openLoaded();
        auto* port = m_f->view->parts().advanced->findChild<SettingsPicker*>(QStringLiteral("awgPort"));
        // A port outside the table shows as its number.
        QCOMPARE(port->choice()->shownLabel(), QStringLiteral("443"));
        pick(port, option);
        QCOMPARE(port->choice()->shownLabel(), L(shown));
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        const QJsonObject tunnel =
            bodyOf(fake().requests(Endpoints::settingsWrite).at(0)).value("tunnel").toObject();
        QCOMPARE(tunnel.value("awgPort").toInteger(), written);
        // The write carries the whole tunnel object with its 16 members, not just the changed
        // port, so adding or removing a tunnel setting changes this number.
        QCOMPARE(tunnel.size(), 16);
    }
};

QUIB_TEST_MAIN(TestSettingsSequencing)
#include "tst_settingssequencing.moc"
