// The DNS, multi-hop, devices, invitation and overrides screens and the full reset
// against the demo service: each change reaches the demo's state and comes back.

#include "common/testmain.h"
#include "screenhost.h"
#include "unlinkbutton.h"

#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/askcenter.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "fakeservice/demoservice.h"
#include "platform/preferences.h"
#include "settings/devicesview.h"
#include "settings/dnsview.h"
#include "settings/inviteview.h"
#include "settings/multihopview.h"
#include "settings/overridesview.h"
#include "settings/resetsection.h"

using namespace settingstest;

// Drives each screen by its own controls, then compares what the demo service holds. init() builds
// a fresh host, demo and model for each test, so write counts start from zero. A click sends its
// write later, so the tests wait for the write count to rise and then reload the model before
// comparing. The screens that take the model come from showWithModel(), the others from the host's
// show().
class TestSettings2Demo : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenHost> m_f;
    // Answers through the fake inside m_f, so it is built after m_f. cleanup() also lets it
    // outlive m_f, the reverse of the default member order.
    std::unique_ptr<DemoService> m_demo;
    std::unique_ptr<OpenModel> m_model;

    // The window owns the returned view. The next call replaces the window and deletes the earlier
    // view, so don't keep a pointer across calls.
    template <class View> View* showWithModel()
    {
        m_f->window = std::make_unique<Backdrop>(QuibTheme::shared().palette().brand, false);
        auto* box = new QVBoxLayout(m_f->window.get());
        auto* view = new View(*m_model);
        box->addWidget(view);
        m_f->window->resize(440, 760);
        m_f->window->show();
        return view;
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ScreenHost>();
        m_demo = std::make_unique<DemoService>(m_f->fake());
        m_model = m_f->make<OpenModel>();
        awaitTask(m_model->loadSettings());
        awaitTask(m_model->loadProfiles(false));
    }
    // The window goes before the model because its views hold a reference to it. The shared
    // question is cleared first, or it would carry over into the next test.
    void cleanup()
    {
        AskCenter::shared().setCurrent(std::nullopt);
        m_f->window.reset();
        m_model.reset();
        m_f.reset();
        m_demo.reset();
    }

    void dnsAndMultihopReachTheDemo()
    {
        auto* dns = showWithModel<DnsView>();
        dns->parts().categories.at(0)->control()->click();
        dns->parts().categories.at(1)->control()->click();
        QTRY_COMPARE(m_f->fake().count(Endpoints::settingsWrite), 2);
        awaitTask(m_model->loadSettings());
        // Both clicks land in one number, 1 | 2 = 3, so the second write must keep the first
        // choice.
        QCOMPARE(m_model->settings().tunnel.dnsBlock, qint64(3));

        auto* hop = showWithModel<MultihopView>();
        hop->parts().modeRows.at(2)->click();
        QTRY_VERIFY(hop->parts().entrySection->isVisibleTo(hop));
        QTRY_VERIFY(hop->entryRows().size() > 1);
        // Row 0 is not a server: row 1 stands for profiles().at(0), as the entry name below
        // confirms.
        hop->entryRows().at(1)->click();
        // The count runs on through the test: two DNS writes, one for the mode and one for the
        // entry.
        QTRY_COMPARE(m_f->fake().count(Endpoints::settingsWrite), 4);
        awaitTask(m_model->loadSettings());
        QCOMPARE(m_model->settings().tunnel.multihop, QStringLiteral("always"));
        QCOMPARE(m_model->settings().tunnel.multihopEntry, m_model->profiles().at(0).name);
        m_f->save(QStringLiteral("demo-multihop"));
    }

    void resetReturnsTheInstalledSettings()
    {
        // Both fields change inside one update, hence a single write.
        m_model->update([](Settings& s) {
            s.tunnel.mux = true;
            s.autoConnect = true;
        });
        QTRY_COMPARE(m_f->fake().count(Endpoints::settingsWrite), 1);
        awaitTask(m_model->loadPolicy());
        QCOMPARE(m_model->policy()->userSetLabels(),
                 (QStringList{QStringLiteral("Мультиплекс"), QStringLiteral("Подключаться при запуске")}));
        Prefs::switchStyle.set(QStringLiteral("vault"));
        auto* section = showWithModel<ResetSection>();
        QVERIFY(section->parts().recommended->isVisibleTo(section));
        section->reset(false);
        // Only the style is waited for. The settings are compared straight after, so the reset
        // must have restored them by the time the style turns back.
        QTRY_COMPARE(Prefs::switchStyle.value(), QStringLiteral("classic"));
        QCOMPARE(m_model->settings(), Settings());
        awaitTask(m_model->loadPolicy());
        QVERIFY(!section->parts().recommended->isVisibleTo(section));
    }

    void accountScreensAgainstTheDemo()
    {
        auto* devices = m_f->show<DevicesView>();
        QTRY_VERIFY(devices->devices().body().has_value());
        QCOMPARE(devices->devices().body()->devices.size(), 4);
        unlinkButton(devices, QStringLiteral("tv-1"))->click();
        // The first action is the one that confirms. current() is read without waiting, so the
        // click must raise the question at once.
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        QTRY_COMPARE(devices->devices().body()->devices.size(), 3);
        m_f->save(QStringLiteral("demo-devices"));

        auto* invite = m_f->show<InviteView>();
        QTRY_VERIFY(invite->invitation().ref().has_value());
        QVERIFY(invite->parts().terms);
        m_f->save(QStringLiteral("demo-invite"));

        auto* overrides = m_f->show<OverridesView>();
        QTRY_COMPARE(overrides->overrides().list().size(), 1);
        // One line is one host with one or more addresses. The second line has two addresses but
        // counts once, so the list goes from 1 to 1 + 2 = 3.
        overrides->overrides().setDraft(
            QStringLiteral("a.quib.example 203.0.113.7\nb.quib.example 203.0.113.8 203.0.113.9\n"));
        overrides->overrides().importDraft();
        QTRY_COMPARE(overrides->overrides().list().size(), 3);
        m_f->save(QStringLiteral("demo-overrides"));
    }
};

QUIB_TEST_MAIN(TestSettings2Demo)
#include "tst_settings2demo.moc"
