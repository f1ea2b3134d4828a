// The whole window against the demo service: every settings row changes the service's
// record, the changes are there again for a freshly started client, and signing out
// brings back the login screen.

#include "common/testmain.h"
#include "shell/shellfixture.h"

#include "design/kit/askcenter.h"
#include "design/kit/navstack.h"
#include "design/kit/quibchoice.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "fakeservice/demoservice.h"
#include "settings/accountbutton.h"
#include "settings/advancedsettings.h"
#include "settings/settingsview.h"
#include "settings/signoutbutton.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Runs a real main window over the demo service, with a client that can be dropped and started
// again while the service lives on. start() brings a client up to the settings tab, and
// settings(), toggle() and picker() find its rows. Each change is followed to the service by the
// count of settings writes, and stored() decodes the latest one. The restart test then compares a
// second client's rows with the values the first one wrote.
struct Client
{
    // Declared before the window so that it is destroyed after it: the window is built on a
    // reference to this model.
    std::unique_ptr<OpenModel> model;
    std::unique_ptr<MainWindow> window;
};
} // namespace

class TestSettingsDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    std::unique_ptr<DemoService> m_demo;

    // Starts a client on the settings tab with the advanced sections open.
    std::unique_ptr<Client> start()
    {
        // The order matters. The status is awaited before the window is built, and the splash is
        // finished before tabs() is used, because tabs() is null while the login screen is up and
        // is dereferenced here without a check.
        auto client = std::make_unique<Client>();
        client->model = m_f->make<OpenModel>();
        awaitTask(client->model->refreshStatus());
        client->window =
            std::make_unique<MainWindow>(*client->model, m_f->defaults.store(), m_f->desktop, 900);
        client->window->show();
        client->window->root()->finishSplash();
        client->window->root()->tabs()->setTab(MainTabs::Item::settings);
        return client;
    }
    // Null when there are no tabs or the stack's root is another screen. The view belongs to the
    // client's window and dies with it.
    static SettingsView* settings(const Client& c)
    {
        MainTabs* tabs = c.window->root()->tabs();
        return tabs ? qobject_cast<SettingsView*>(tabs->stack()->root()) : nullptr;
    }
    // Three rows are direct parts of the view. Other names are looked up as object names inside
    // the advanced block, which must be open; an unknown name gives null.
    static SettingsToggle* toggle(SettingsView* v, const char* name)
    {
        if (!qstrcmp(name, "autoConnect"))
            return v->parts().autoConnect;
        if (!qstrcmp(name, "killSwitch"))
            return v->parts().killSwitch;
        if (!qstrcmp(name, "lanAllowed"))
            return v->parts().lan;
        return v->parts().advanced->findChild<SettingsToggle*>(QString::fromLatin1(name));
    }
    static SettingsPicker* picker(SettingsView* v, const char* name)
    {
        return v->parts().advanced->findChild<SettingsPicker*>(QString::fromLatin1(name));
    }
    // Needs at least one settings write to have been made, since it takes the last request.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(m_f->fake().requests(Endpoints::settingsWrite).last().body).object();
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        m_demo = std::make_unique<DemoService>(m_f->fake());
        // Set before any client starts, so the view opens with the advanced block that toggle()
        // and picker() search.
        UserDefaults::standard().set(SettingsView::advancedKey, true);
    }
    void cleanup()
    {
        AskCenter::shared().setCurrent(std::nullopt);
        // The demo's routes point into it: the service and its last requests go first.
        m_f.reset();
        m_demo.reset();
    }

    void everyRowSurvivesARestart()
    {
        auto client = start();
        SettingsView* view = settings(*client);
        QVERIFY(view);
        QTRY_VERIFY(client->model->settingsLoaded());
        // The screen reloads status, settings and then the policy when it opens; a flip
        // before that reload is in would be undone by it.
        QTRY_VERIFY(m_f->fake().count(Endpoints::policy) >= 1);

        int writes = 0;
        // Flips relative to the state shown, so the expected result depends on where the row
        // started. It waits for the write and for the row before returning, so that the next
        // change doesn't overlap this one.
        const auto flip = [&](const char* name) {
            SettingsToggle* row = toggle(view, name);
            const bool was = row->shown();
            row->control()->click();
            ++writes;
            QTRY_COMPARE(m_f->fake().count(Endpoints::settingsWrite), writes);
            QTRY_COMPARE(row->shown(), !was);
        };
        // The index is a position in the row's options. The click opens the popup that choose()
        // then acts on.
        const auto choose = [&](const char* name, int index) {
            SettingsPicker* row = picker(view, name);
            row->choice()->click();
            row->choice()->popup()->choose(index);
            ++writes;
            QTRY_COMPARE(m_f->fake().count(Endpoints::settingsWrite), writes);
            // The reply is the settings the next change starts from.
            QTRY_COMPARE(row->choice()->value(), row->choice()->options().at(index).key);
        };
        // killSwitch starts on and ends off, while the other four start off and end on. With the
        // four pickers below, the write count reaches 5 + 4 = 9.
        for (const char* name : {"autoConnect", "killSwitch", "lanAllowed", "pq", "mux"})
            flip(name);
        choose("method", 2);  // Hysteria 2
        choose("awgPort", 4); // 4500
        choose("ipMode", 2);  // IPv4 only
        choose("dpi", 2);     // strong
        // The last write alone is checked for all nine changes, so each write has to carry the
        // whole settings and not just the row that changed.
        const QJsonObject last = stored();
        QCOMPARE(last.value("autoConnect").toBool(), true);
        QCOMPARE(last.value("killSwitch").toBool(), false);
        QCOMPARE(last.value("lanAllowed").toBool(), true);
        // The first three switches sit at the top level of the record, the advanced rows under
        // "tunnel".
        const QJsonObject tunnel = last.value("tunnel").toObject();
        QCOMPARE(tunnel.value("pq").toBool(), true);
        QCOMPARE(tunnel.value("mux").toBool(), true);
        QCOMPARE(tunnel.value("method").toString(), QStringLiteral("hy2"));
        QCOMPARE(tunnel.value("awgPort").toInteger(), 4500);
        QCOMPARE(tunnel.value("ipMode").toString(), QStringLiteral("ipv4"));
        QCOMPARE(tunnel.value("dpi").toString(), QStringLiteral("strong"));

        // A new client reads them back from the service.
        client.reset();
        // The fixture and demo stay the same; only the client is new. The old view died with its
        // window, so it is fetched again below.
        auto again = start();
        view = settings(*again);
        QTRY_VERIFY(again->model->settingsLoaded());
        QVERIFY(toggle(view, "autoConnect")->shown());
        QVERIFY(!toggle(view, "killSwitch")->shown());
        QVERIFY(toggle(view, "lanAllowed")->shown());
        QVERIFY(toggle(view, "pq")->shown());
        QVERIFY(toggle(view, "mux")->shown());
        // The record holds keys and the row shows labels: "hy2" reads as Hysteria 2, and 4500
        // gains its IPsec note.
        QCOMPARE(picker(view, "method")->choice()->shownLabel(), QStringLiteral("Hysteria 2"));
        QCOMPARE(picker(view, "awgPort")->choice()->shownLabel(), QStringLiteral("4500 · IPsec"));
        QCOMPARE(picker(view, "ipMode")->choice()->shownLabel(), QStringLiteral("Только IPv4"));
        QCOMPARE(picker(view, "dpi")->choice()->shownLabel(), QStringLiteral("Усиленный"));
    }

    void signOutReturnsToLogin()
    {
        auto client = start();
        SettingsView* view = settings(*client);
        QVERIFY(view);
        view->parts().signOut->parts().button->click();
        // Signing out asks first, and the first action confirms it. From here on view must not be
        // used, as the tabs that held it go away.
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        QTRY_VERIFY(client->window->root()->login());
        QVERIFY(!client->window->root()->tabs());
        // Exactly one request: the sign-out must reach the service, and not be repeated.
        QCOMPARE(m_f->fake().count(Endpoints::logout), 1);
    }
};

QUIB_TEST_MAIN(TestSettingsDemo)
#include "tst_settingsdemo.moc"
