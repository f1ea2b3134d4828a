#pragma once
// The login screens over the fake service: a model whose service answers as a logged-out
// account until a login succeeds, a login timing the test moves by hand, and PNG output.

#include "common/testsupport.h"
#include "design/backdrop/backdrop.h"
#include "login/loginview.h"
#include "shell/shellfixture.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QVBoxLayout>

struct LoginFixture : ShellFixture
{
    // Paces the code entry's countdown and the QR login; separate from the model's own.
    ManualSleeper timer;
    bool serviceLoggedIn = false;

    LoginFixture()
    {
        using Reply = FakeService::Reply;
        fake().on(Endpoints::status, [this](const FakeService::Request&) {
            QJsonObject s{{"connected", false},
                          {"killSwitch", false},
                          {"loggedIn", serviceLoggedIn},
                          {"version", "1.0"},
                          {"state", "offline"}};
            return Reply::json(QJsonDocument(s).toJson(QJsonDocument::Compact));
        });
        fake().on(Endpoints::profiles, Reply::json(R"({"profiles":[]})"));
        fake().on(Endpoints::settings,
                  Reply::json(R"({"autoConnect":false,"killSwitch":true,"lanAllowed":false,"tunnel":{}})"));
        fake().on(Endpoints::notices, Reply::json(R"({"notices":[]})"));
    }

    LoginTiming timing()
    {
        return LoginTiming{[this] { return clock.at; }, timer.sleeper()};
    }

    // A login route that lets the account in.
    FakeService::Handler admits()
    {
        return [this](const FakeService::Request&) {
            serviceLoggedIn = true;
            return FakeService::Reply::json(R"({"loggedIn":true})");
        };
    }

    // Moves the clock by each pending wait and wakes it.
    void passWaits()
    {
        if (!timer.asked.isEmpty())
            clock.advance(timer.asked.last().count());
        timer.wakeAll();
        // A woken task resumes from the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// The login screen on the backdrop, shown, as the root view would host it.
struct LoginScreen
{
    LoginScreen(AppModel& model, LoginFixture& f) : host(QColor(0x2f, 0xd2, 0x9b), false)
    {
        host.resize(440, 900);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        view = new LoginView(model);
        view->setTiming(f.timing());
        box->addWidget(view);
        host.show();
        QApplication::setActiveWindow(&host);
        exposed = QTest::qWaitForWindowActive(&host);
    }
    Backdrop host;
    LoginView* view;
    bool exposed = false;

    QString save(const QString& name)
    {
        QCoreApplication::processEvents();
        const QString path = QDir(testOutputDir()).filePath(QStringLiteral("login-%1.png").arg(name));
        host.grab().save(path);
        return path;
    }
};
