#pragma once
// The settings screen in a navigation stack on a backdrop, over a fake service that
// serves a logged-in status, loaded settings and a policy. The banner's waits and the
// host name are the test's.

#include "shell/shellfixture.h"

#include "design/backdrop/backdrop.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "settings/messagebanner.h"
#include "settings/resetsection.h"
#include "settings/settingspage.h"
#include "settings/settingsview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVBoxLayout>

namespace settingstest {

inline const QByteArray loadedJson =
    R"({"autoConnect":false,"killSwitch":true,"lanAllowed":false,"tunnel":{"dns":"quad9","awgPort":443}})";
inline const QByteArray policyJson = R"({"version":3,"userSet":["tunnel.mux"]})";

// What the service stores for a write: the request, with a resolver of its own choice.
inline FakeService::Reply stored(const FakeService::Request& r, const QString& dns)
{
    QJsonObject body = bodyOf(r);
    QJsonObject tunnel = body.value("tunnel").toObject();
    tunnel.insert("dns", dns);
    body.insert("tunnel", tunnel);
    return FakeService::Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A screen pushed by a row: an empty widget with a vertical layout, named by its row.
inline SettingsScreens namedScreens()
{
    SettingsScreens s;
    const auto named = [](const char* name) {
        return [name]() -> QWidget* {
            auto* w = new QWidget;
            w->setObjectName(QString::fromLatin1(name));
            new QVBoxLayout(w);
            return w;
        };
    };
    s.linkDevice = named("linkDevice");
    s.invite = named("invite");
    s.apps = named("apps");
    s.split = named("split");
    s.lanProxy = named("lanProxy");
    s.devices = named("devices");
    s.games = named("games");
    s.bugReport = named("bugReport");
    s.switchGallery = named("switchGallery");
    return s;
}

struct SettingsFixture : ShellFixture
{
    ManualSleeper bannerSleeper;
    ManualSleeper resetSleeper;
    std::unique_ptr<OpenModel> model;
    // Declared after the model: the screen goes first.
    std::unique_ptr<Backdrop> window;
    NavStack* stack = nullptr;
    SettingsView* view = nullptr;

    SettingsFixture()
    {
        MessageBanner::setSleeper(bannerSleeper.sleeper());
        ResetSection::setSleeper(resetSleeper.sleeper());
        SettingsPage::setHostName([] { return QStringLiteral("studio"); });
        serveStatus();
        fake().on(Endpoints::settings, FakeService::Reply::json(loadedJson));
        fake().on(Endpoints::policy, FakeService::Reply::json(policyJson));
        fake().on(Endpoints::settingsWrite,
                  [](const FakeService::Request& r) { return FakeService::Reply::json(r.body); });
        model = make<OpenModel>();
    }
    ~SettingsFixture()
    {
        window.reset();
        MessageBanner::resetSleeper();
        ResetSection::resetSleeper();
        SettingsPage::setHostName({});
    }

    // Shows the screen; the appearance task starts.
    void open(QSize size = QSize(440, 900))
    {
        const QuibPalette& pal = QuibTheme::shared().palette();
        window = std::make_unique<Backdrop>(pal.brand, false);
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        view = new SettingsView(*model, namedScreens(), *service.core);
        stack = new NavStack(view, window.get());
        box->addWidget(stack);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Shows the screen and waits for its appearance task to load the settings and the policy.
    void openLoaded(QSize size = QSize(440, 900))
    {
        open(size);
        QTRY_VERIFY(model->settingsLoaded());
        QTRY_VERIFY(model->policy().has_value());
    }

    // One request and its reply through the same client: replies released before it
    // have been handled once it returns.
    void roundTrip() { awaitTask(model->refreshStatus()); }
};

} // namespace settingstest
