#pragma once
// A model over a fake service, with isolated preferences, a plain desktop (no bus) and
// every animation jumping to its end.

#include "common/awaittask.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "fakeservice/demoservice.h"
#include "http/endpoints.h"
#include "model/testmodel.h"
#include "platform/desktopprobes.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

struct ShellFixture : ModelFixture
{
    DesktopProbes desktop;
    ShellFixture()
    {
        desktop.setPhysicalMemory(16ull << 30);
        DesktopProbes::setShared(&desktop);
        QuibFrameClock::shared().setInstant(true);
    }
    ~ShellFixture()
    {
        QuibFrameClock::shared().setInstant(false);
        LiteGraphics::shared().setValue(false);
        DesktopProbes::setShared(nullptr);
    }
};

// The client over the demo service, its window shown and active; logged in, it is on its
// tabs. The notice feed answers `notices`.
struct DemoClient
{
    ShellFixture f;
    DemoService demo{f.fake()};
    std::unique_ptr<OpenModel> model;
    std::unique_ptr<MainWindow> window;

    [[nodiscard]] bool start(const QByteArray& notices, bool loggedIn = true)
    {
        demo.setLoggedIn(loggedIn);
        demo.setStepMs(0);
        f.fake().on(Endpoints::notices, FakeService::Reply::json(notices));
        model = f.make<OpenModel>();
        awaitTask(model->refreshStatus());
        window = std::make_unique<MainWindow>(*model, f.defaults.store(), f.desktop, 900);
        window->show();
        window->root()->finishSplash();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) &&
               (!loggedIn || QTest::qWaitFor([this] { return window->root()->tabs() != nullptr; }));
    }
};

inline QByteArray compactJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline QJsonObject loggedIn(bool in)
{
    return QJsonObject{{"loggedIn", in}};
}

// One important notice, still active: its level is "warn".
inline QByteArray warnNotice()
{
    const QJsonObject n{{"id", "w1"},
                        {"at", "2026-12-01T10:00:00Z"},
                        {"title", "Работы на сервере"},
                        {"text", "Ночью возможны перерывы"},
                        {"level", "warn"},
                        {"seen", false}};
    return QJsonDocument(QJsonObject{{"notices", QJsonArray{n}}}).toJson(QJsonDocument::Compact);
}

inline QJsonObject updateRequired()
{
    return QJsonObject{{"loggedIn", true}, {"update", QJsonObject{{"required", true}}}};
}

// Apps A and B in one group, C and D in another; B and D go past the tunnel.
inline void serveFourApps(FakeService& fake)
{
    QJsonArray apps;
    for (const auto& [id, kind, on] : {std::tuple{"a", "media", false}, std::tuple{"b", "media", true},
                                       std::tuple{"c", "other", false}, std::tuple{"d", "other", true}})
        apps.append(QJsonObject{
            {"id", id}, {"name", QString::fromLatin1(id).toUpper()}, {"kind", kind}, {"direct", on}});
    fake.on(Endpoints::apps,
            FakeService::Reply::json(
                QJsonDocument(QJsonObject{{"active", true}, {"apps", apps}}).toJson(QJsonDocument::Compact)));
    fake.on(Endpoints::apps, QStringLiteral("refresh=1"), FakeService::Reply::json("null"));
}

// Two notices, n1 not yet read and n2 read; marks on them are taken.
inline void serveTwoNotices(FakeService& fake)
{
    QJsonArray list;
    for (const auto& [id, seen] : {std::pair{"n1", false}, std::pair{"n2", true}})
        list.append(QJsonObject{{"id", id},
                                {"at", "2026-12-01T10:00:00Z"},
                                {"title", QStringLiteral("Заголовок ") + QLatin1String(id)},
                                {"text", "Текст"},
                                {"seen", seen}});
    fake.on(Endpoints::notices,
            FakeService::Reply::json(QJsonDocument(QJsonObject{{"notices", list}}).toJson()));
    for (const Endpoint* e : {&Endpoints::noticesDismiss, &Endpoints::noticesSeen})
        fake.on(*e, FakeService::Reply::json(R"({"ok":true})"));
}
