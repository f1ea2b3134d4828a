// A reply longer than its endpoint takes: the service did answer, and asking again gets the
// same, so every screen that reads one says the answer was too long to read, never that
// the service is silent.

#include "common/testmain.h"
#include "fakeservice/demooptions.h"
#include "fakeservice/demoservice.h"
#include "games/appsmodel.h"
#include "settings/linkeddevices.h"
#include "testmodel.h"

using OptText = std::optional<QString>;

namespace {

enum class Screen { Devices, Apps, LoginCode, ServerList };

// A JSON object of `bytes` bytes.
QByteArray objectOf(qsizetype bytes)
{
    return R"({"pad":")" + QByteArray(bytes - 10, 'x') + R"("})";
}

} // namespace

Q_DECLARE_METATYPE(Screen)
Q_DECLARE_METATYPE(const Endpoint*)

class TestLongReplies : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;

    // What the screen shows once it has asked for its reply.
    std::optional<QString> shownBy(Screen screen)
    {
        Core& core = *m_fx->service.core;
        switch (screen) {
        case Screen::Devices: {
            LinkedDevices devices(core);
            QSignalSpy changed(&devices, &LinkedDevices::changed);
            devices.load();
            [&] { QTRY_COMPARE(changed.size(), 1); }();
            return devices.error();
        }
        case Screen::Apps: {
            IconCache icons(core);
            AppsModel apps(core, icons);
            awaitTask(apps.load());
            return apps.error();
        }
        case Screen::LoginCode: {
            const auto model = m_fx->make();
            const std::optional<qint64> wait = awaitTask(model->requestCode(QStringLiteral("me@mail.ru")));
            [&] { QVERIFY(!wait); }();
            return model->message();
        }
        case Screen::ServerList: {
            const auto model = m_fx->make();
            awaitTask(model->loadProfiles(false));
            [&] { QVERIFY(model->profiles().isEmpty()); }();
            return model->message();
        }
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    void cleanup() { m_fx.reset(); }

    void tooLongToRead_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<const Endpoint*>("entry");
        QTest::addColumn<int>("servers"); // in the demo's list; 0 for a reply of 17 MB
        const int none = 0;
        QTest::newRow("devices, 17 MB") << Screen::Devices << &Endpoints::devices << none;
        QTest::newRow("apps, 17 MB") << Screen::Apps << &Endpoints::apps << none;
        QTest::newRow("login code, 17 MB") << Screen::LoginCode << &Endpoints::codeRequest << none;
        QTest::newRow("server list, 17 MB") << Screen::ServerList << &Endpoints::profiles << none;
        // The demo's list passes 16 MB at about 125,000 servers (124,000 take 16.65 MB).
        QTest::newRow("server list of 126,000 servers")
            << Screen::ServerList << &Endpoints::profiles << 126000;
    }
    void tooLongToRead()
    {
        QFETCH(Screen, screen);
        QFETCH(const Endpoint*, entry);
        QFETCH(int, servers);
        std::unique_ptr<DemoService> demo;
        if (servers > 0) {
            DemoOptions options;
            options.manyServers = servers;
            demo = std::make_unique<DemoService>(m_fx->fake(), options);
        } else {
            m_fx->fake().on(*entry, FakeService::Reply::json(objectOf(17 * 1024 * 1024)));
        }
        QCOMPARE(shownBy(screen),
                 OptText(QStringLiteral("Не удалось прочитать ответ службы: ответ слишком длинный.")));
        QVERIFY(m_fx->count(*entry) > 0);
    }
};

QUIB_TEST_GUILESS_MAIN(TestLongReplies)
#include "tst_longreplies.moc"
