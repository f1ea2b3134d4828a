// The own-servers section of the home screen and the server's own screen: the refresh
// loops on the test's sleeper, what each shows for a record, copying with its
// confirmation, and their looks in two palettes.

#include "common/testmain.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingssection.h"
#include "fakeservice/demoservice.h"
#include "home/homefixture.h"
#include "home/homeview.h"
#include "home/servercard.h"
#include "model/testmodel.h"
#include "own/ownaction.h"
#include "own/owncardtexts.h"
#include "own/owncopyrows.h"
#include "own/ownflag.h"
#include "own/ownpoll.h"
#include "own/ownserverssection.h"
#include "own/ownserverview.h"
#include "own/ownstore.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QByteArray twoServers = R"({"servers":[
  {"nodeId":42,"name":"🇩🇪 Франкфурт","host":"203.0.113.5","protocols":["VLESS","AmneziaWG"],"state":"connected",
   "socks":{"host":"203.0.113.5","port":1080,"user":"quib","password":"s3cret-pass"}},
  {"nodeId":7,"name":"Дача","country":"nl","host":"198.51.100.7","state":"down"}]})";
const QByteArray otherServers = R"({"servers":[{"nodeId":9,"name":"Офис","state":"ready"}]})";

QList<OwnServer> serversOf(const QByteArray& body)
{
    return decodeJson<OwnBody>(body).servers;
}

OwnServer record(const QByteArray& json)
{
    return decodeJson<OwnServer>(json);
}

// A window that hosts a widget on the backdrop, as the app does.
struct Host
{
    explicit Host(const QColor& accent) : backdrop(accent, false)
    {
        auto* box = new QVBoxLayout(&backdrop);
        box->setContentsMargins(16, 16, 16, 16);
    }
    void add(QWidget* w) { static_cast<QVBoxLayout*>(backdrop.layout())->addWidget(w); }
    Backdrop backdrop;
};

template <class T> QList<T*> visibleOf(QWidget* root)
{
    QList<T*> out;
    for (T* w : root->findChildren<T*>())
        if (w->isVisibleTo(root))
            out << w;
    return out;
}

void savePicture(QWidget& widget, const QString& name)
{
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    QVERIFY(widget.grab().save(path));
}

// The section alone in a window, on the test's sleeper; it polls once the window shows.
struct SectionHost : QWidget
{
    SectionHost(AppModel& model, ManualSleeper& sleeper)
    {
        auto* box = new QVBoxLayout(this);
        section = new OwnServersSection(model, this);
        box->addWidget(section);
        section->setSleeper(sleeper.sleeper());
    }
    OwnServersSection* section;
};

QStringList fieldTitles(QWidget* root)
{
    QStringList titles;
    for (OwnFieldRow* row : root->findChildren<OwnFieldRow*>())
        titles << row->title();
    return titles;
}

} // namespace

class TestOwnScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;
    FakeService& fake() { return m_fx->fake(); }
    int polls() const { return m_fx->count(Endpoints::own); }

private Q_SLOTS:
    void init()
    {
        OwnStore::shared().setServers({});
        QuibTheme::shared().setPalette(QuibPalette::night());
        m_fx = std::make_unique<ModelFixture>();
    }
    void cleanup()
    {
        m_fx.reset();
        OwnStore::shared().setServers({});
    }

    // 60 s while the list is empty, 5 s while it has servers; a failed or unreadable
    // poll changes nothing; the section takes no room while empty.
    void sectionPollPeriods()
    {
        const auto model = m_fx->make<TestModel>();
        fake().on(Endpoints::own, FakeService::Reply::json(R"({"servers":[]})"));
        SectionHost host(*model, m_fx->sleeper);
        OwnServersSection* section = host.section;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QTRY_COMPARE(m_fx->sleeper.asked.size(), 1);
        QCOMPARE(polls(), 1);
        QCOMPARE(m_fx->sleeper.asked.last(), 60000ms);
        QVERIFY(!section->isVisible());

        fake().on(Endpoints::own, FakeService::Reply::json(twoServers));
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 2);
        QCOMPARE(polls(), 2);
        QCOMPARE(m_fx->sleeper.asked.last(), 5000ms);
        QCOMPARE(OwnStore::shared().servers(), serversOf(twoServers));
        QVERIFY(section->isVisible());
        QCOMPARE(section->cards().size(), 2);
        QCOMPARE(section->cards().at(0)->server().nodeId, 42);
        QVERIFY(section->height() > 0);

        // No answer and an unreadable answer leave the list; the pause stays 5 s.
        fake().on(Endpoints::own, FakeService::Reply::json(R"({"error":"x"})", 500));
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 3);
        fake().on(Endpoints::own, FakeService::Reply::json(R"({"servers":[{"nodeId":1,"name":"a"}]})"));
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 4);
        QCOMPARE(polls(), 4);
        QCOMPARE(m_fx->sleeper.asked.mid(2), (QList<std::chrono::milliseconds>{5000ms, 5000ms}));
        QCOMPARE(OwnStore::shared().servers(), serversOf(twoServers));
        QCOMPARE(section->cards().size(), 2);

        // An empty list from the service empties the store and hides the section.
        fake().on(Endpoints::own, FakeService::Reply::json(R"({"servers":[]})"));
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 5);
        QCOMPARE(m_fx->sleeper.asked.last(), 60000ms);
        QVERIFY(OwnStore::shared().servers().isEmpty());
        QTRY_VERIFY(!section->isVisible());

        // Off screen the loop stops: a wake has nothing left to run.
        host.hide();
        QVERIFY(!section->poll()->running());
    }

    // The loop starts over at once when the tunnel connects, the reported profile or the
    // selection changes; reasserting does not count as connected.
    void sectionRestartsOnKeyChange()
    {
        const auto model = m_fx->make<TestModel>();
        fake().on(Endpoints::own, FakeService::Reply::json(twoServers));
        SectionHost host(*model, m_fx->sleeper);
        OwnServersSection* section = host.section;
        host.show();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 1);
        QCOMPARE(section->refreshKey(), QStringLiteral("false||"));

        int expected = 1;
        const auto restartsOn = [&](const std::function<void()>& change, const QString& key) {
            const qsizetype pauses = m_fx->sleeper.asked.size();
            change();
            QCOMPARE(section->refreshKey(), key);
            ++expected;
            // At once, without a wake.
            QTRY_COMPARE(polls(), expected);
            QTRY_COMPARE(m_fx->sleeper.asked.size(), pauses + 1);
        };
        restartsOn([&] { model->setSelected(QStringLiteral("own:42")); }, QStringLiteral("false||own:42"));
        restartsOn(
            [&] {
                model->setVpnKnown(true);
                model->feed(QJsonObject{{"state", "connected"}, {"connected", true}, {"profile", "own:42"}});
            },
            QStringLiteral("true|own:42|own:42"));
        restartsOn([&] { model->setVpn(VpnStatus::reasserting); }, QStringLiteral("false|own:42|own:42"));
        restartsOn([&] { model->setVpn(VpnStatus::connected); }, QStringLiteral("true|own:42|own:42"));

        // An unchanged key (another field of the status) does not restart.
        model->feed(
            QJsonObject{{"state", "connected"}, {"connected", true}, {"profile", "own:42"}, {"pingMs", 40}});
        QCOMPARE(section->refreshKey(), QStringLiteral("true|own:42|own:42"));

        // Only the latest loop goes on: waking every pause sends one poll.
        const qsizetype pauses = m_fx->sleeper.asked.size();
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), pauses + 1);
        QCOMPARE(polls(), expected + 1);
    }

    // A reply that comes back after its loop was restarted is dropped.
    void inFlightReplyIsDropped()
    {
        const auto model = m_fx->make<TestModel>();
        int calls = 0;
        fake().on(Endpoints::own, [&calls](const FakeService::Request&) {
            const FakeService::Reply reply =
                FakeService::Reply::json(++calls == 1 ? twoServers : otherServers);
            // The first reply stays on its way until the key has changed.
            return calls == 1 ? FakeService::Reply::held(reply) : reply;
        });
        SectionHost host(*model, m_fx->sleeper);
        OwnServersSection* section = host.section;
        QSignalSpy dropped(section->poll(), &OwnPoll::replyDropped);
        host.show();
        QTRY_COMPARE(fake().heldCount(), 1);

        model->setSelected(QStringLiteral("own:9"));
        QTRY_COMPARE(OwnStore::shared().servers(), serversOf(otherServers));
        fake().release(0);
        QTRY_COMPARE(dropped.count(), 1);
        QCOMPARE(OwnStore::shared().servers(), serversOf(otherServers));
        QCOMPARE(m_fx->sleeper.asked.size(), 1);
        QCOMPARE(section->cards().size(), 1);
    }

    // The cards: flag, display name, state text and control per server, and the server
    // card of the home screen names an own server from the store.
    void sectionCardsAndHome()
    {
        // The service has no own-server route here, so the home screen's own poll
        // leaves the store to the test.
        const auto model = m_fx->make<HomeModel>();
        OwnStore::shared().setServers(serversOf(twoServers));
        for (const QuibPalette* palette : {&QuibPalette::night(), &QuibPalette::day()}) {
            QuibTheme::shared().setPalette(*palette);
            Host host(quibAccent(model->looksUp()));
            host.backdrop.resize(440, 1000);
            auto* view = new HomeView(*model, [] {});
            host.add(view);
            model->setSelected(QStringLiteral("own:42"));
            Phases::off(*model);
            host.backdrop.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host.backdrop));

            auto* section = view->findChild<OwnServersSection*>();
            QVERIFY(section && section->isVisible());
            QCOMPARE(section->cards().size(), 2);
            OwnServerCard* connected = section->cards().at(0);
            OwnServerCard* down = section->cards().at(1);
            QCOMPARE(connected->parts().texts->name(), QStringLiteral("Франкфурт"));
            QCOMPARE(connected->parts().texts->stateText(), QStringLiteral("Подключён"));
            QCOMPARE(connected->parts().flag->flag(), QStringLiteral("🇩🇪"));
            QCOMPARE(connected->parts().action->kind(), OwnAction::Kind::check);
            QCOMPARE(down->parts().texts->name(), QStringLiteral("Дача"));
            QCOMPARE(down->parts().texts->stateText(), QStringLiteral("Не отвечает"));
            QCOMPARE(down->parts().flag->flag(), QStringLiteral("🇳🇱"));
            QCOMPARE(down->parts().action->kind(), OwnAction::Kind::goAuto);
            QCOMPARE(connected->parts().open->accessibleDescription(),
                     QStringLiteral("Адрес, протоколы и SOCKS5"));

            // The server card names the selected own server by its own name.
            QCOMPARE(view->parts().card->title(), QStringLiteral("🇩🇪 Франкфурт"));

            // Cards do not overlap each other or the server card below them.
            const QRect a(connected->mapTo(view, QPoint()), connected->size());
            const QRect b(down->mapTo(view, QPoint()), down->size());
            const QRect card(view->parts().cardButton->mapTo(view, QPoint()),
                             view->parts().cardButton->size());
            QVERIFY(!a.intersects(b) && !b.intersects(card) && b.top() > a.top() && card.top() > b.bottom());
            QVERIFY(down->parts().action->geometry().right() <= down->width());

            // A new state while shown: the control and the glass follow.
            QList<OwnServer> changed = serversOf(twoServers);
            changed[1].state = QStringLiteral("ready");
            OwnStore::shared().setServers(changed);
            QCOMPARE(down->parts().action->kind(), OwnAction::Kind::connect);
            QCOMPARE(section->cards().at(1), down);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(down->parts().action->geometry().right() <= down->width());
            savePicture(host.backdrop, QStringLiteral("own-home-%1").arg(palette->id));
            OwnStore::shared().setServers(serversOf(twoServers));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            savePicture(host.backdrop, QStringLiteral("own-home-%1-down").arg(palette->id));
            model->setSelected(std::nullopt);
        }
    }

    // A click on a card opens the server's screen in the navigation stack; back closes it.
    // A card's texts keep the heights they measured, and measure again for a new name.
    void cardTextsHeightFollowsTheName()
    {
        OwnCardTexts texts(2);
        texts.setTexts(QStringLiteral("Дом"), QStringLiteral("active"));
        const int oneLine = texts.heightForWidth(120);
        QCOMPARE(texts.heightForWidth(120), oneLine);
        texts.setTexts(QStringLiteral("Дача у озера за городом"), QStringLiteral("active"));
        const int twoLines = texts.heightForWidth(120);
        QVERIFY2(twoLines > oneLine, qPrintable(QStringLiteral("%1 vs %2").arg(twoLines).arg(oneLine)));
        QCOMPARE(texts.heightForWidth(1000), oneLine);
        texts.setTexts(QStringLiteral("Дом"), QStringLiteral("active"));
        QCOMPARE(texts.heightForWidth(120), oneLine);
    }

    void cardOpensTheScreen()
    {
        const auto model = m_fx->make<TestModel>();
        fake().on(Endpoints::own, FakeService::Reply::json(twoServers));
        OwnStore::shared().setServers(serversOf(twoServers));
        auto* root = new QWidget;
        new QVBoxLayout(root);
        auto* section = new OwnServersSection(*model, root);
        root->layout()->addWidget(section);
        NavStack stack(root);
        stack.resize(440, 800);
        section->setSleeper(m_fx->sleeper.sleeper());
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));

        QuibPlainButton* open = section->cards().at(1)->parts().open;
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        QCOMPARE(stack.depth(), 2);
        auto* screen = qobject_cast<OwnServerView*>(stack.top());
        QVERIFY(screen);
        QCOMPARE(section->openScreen(), screen);
        // Its title sits on the left under "Назад", as every pushed screen's does.
        QCOMPARE(screen->windowTitle(), QStringLiteral("Свой сервер"));
        const QList<QLabel*> titles = visibleOf<QLabel>(screen);
        const auto title = std::find_if(titles.begin(), titles.end(), [&](QLabel* l) {
            return l->text() == screen->windowTitle() && !screen->parts().column->isAncestorOf(l);
        });
        QVERIFY(title != titles.end());
        QVERIFY(!((*title)->alignment() & Qt::AlignHCenter));
        QVERIFY((*title)->mapTo(screen, QPoint()).x() < screen->width() / 4);
        QCOMPARE(screen->s().nodeId, 7);
        // Home is off screen: its loop stopped; the screen polls on its own.
        QVERIFY(!section->poll()->running());
        QVERIFY(screen->parts().poll->running());

        stack.pop();
        QCOMPARE(stack.depth(), 1);
        QTRY_VERIFY(!section->openScreen());
        QVERIFY(section->poll()->running());
    }

    // What the screen shows for a record.
    void screenRows_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("fields"); // copyable rows, in order
        QTest::addColumn<int>("infoRows");       // information rows in both sections
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("copyAll");
        QTest::addColumn<bool>("downText");
        QTest::addColumn<int>("headerRows"); // rows of the first card, dividers included
        QTest::addColumn<QString>("protocolLine");
        QTest::newRow("down, no host, no protocols, no socks")
            << QByteArray(R"({"nodeId":1,"name":"a","state":"down"})") << QStringList{} << 1 << false << false
            << true << 1 << QString();
        QTest::newRow("proxy without user and password")
            << QByteArray(R"({"nodeId":1,"name":"a","state":"ready","socks":{"host":"h","port":1080}})")
            << QStringList{"Адрес", "Порт"} << 0 << false << true << false << 1 << QString();
        QTest::newRow("user with an empty password")
            << QByteArray(
                   R"({"nodeId":1,"name":"a","state":"ready","host":"x","socks":{"host":"h","port":1,"user":"u","password":""}})")
            << QStringList{"Адрес", "Адрес", "Порт", "Логин"} << 0 << false << true << false << 3
            << QString();
        QTest::newRow("everything")
            << QByteArray(
                   R"({"nodeId":1,"name":"a","state":"ready","host":"x","protocols":["A","B"],"socks":{"host":"h","port":1,"user":"u","password":"p"}})")
            << QStringList{"Адрес", "Адрес", "Порт", "Логин"} << 1 << true << true << false << 5
            << QStringLiteral("A · B");
        QTest::newRow("empty protocols list")
            << QByteArray(R"({"nodeId":1,"name":"a","state":"ready","protocols":[]})") << QStringList{} << 1
            << false << false << false << 1 << QString();
        // A right-to-left name stays in its place in the list instead of turning it around.
        QTest::newRow("right-to-left protocol")
            << QByteArray(R"({"nodeId":1,"name":"a","state":"ready","protocols":["بروتوكول","B"]})")
            << QStringList{} << 2 << false << false << false << 3
            << QStringLiteral("\u2068بروتوكول\u2069 · B");
    }
    void screenRows()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, fields);
        QFETCH(int, infoRows);
        QFETCH(bool, password);
        QFETCH(bool, copyAll);
        QFETCH(bool, downText);
        QFETCH(int, headerRows);
        QFETCH(QString, protocolLine);
        const auto model = m_fx->make<TestModel>();
        OwnServerView screen(*model, record(json));
        QCOMPARE(fieldTitles(&screen), fields);
        QCOMPARE(screen.findChildren<SettingsInfo*>().size(), infoRows);
        QCOMPARE(screen.findChildren<OwnPasswordRow*>().size(), password ? 1 : 0);
        QCOMPARE(screen.findChild<QAbstractButton*>(QStringLiteral("copyAll")) != nullptr, copyAll);
        QCOMPARE(screen.findChild<QLabel*>(QStringLiteral("downText")) != nullptr, downText);
        auto* header = screen.findChild<SettingsSection*>(QStringLiteral("serverSection"));
        QCOMPARE(header->parts().rows->count(), headerRows);
        const OwnServer s = record(json);
        if (!s.socks) {
            const auto infos = screen.findChildren<SettingsInfo*>();
            QVERIFY(std::any_of(infos.begin(), infos.end(),
                                [](SettingsInfo* i) { return i->value().isEmpty(); }));
        }
        if (!protocolLine.isEmpty())
            QCOMPARE(screen.findChild<SettingsInfo*>()->value(), protocolLine);
        if (downText)
            QCOMPARE(screen.parts().action->kind(), OwnAction::Kind::goAuto);
    }

    // Copying a field: the clipboard, the confirmation's text, and its close after 1.5 s.
    void copyConfirmation()
    {
        const auto model = m_fx->make<TestModel>();
        OwnServerView screen(*model, serversOf(twoServers).at(0));
        screen.setSleeper(m_fx->sleeper.sleeper());
        screen.resize(440, 900);
        QSignalSpy changes(&screen, &OwnServerView::copiedChanged);

        OwnFieldRow* port = nullptr;
        for (OwnFieldRow* row : screen.findChildren<OwnFieldRow*>())
            if (row->title() == u"Порт")
                port = row;
        QVERIFY(port);
        QCOMPARE(port->copyButton()->accessibleName(), QStringLiteral("Копировать: Порт 1080"));
        port->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1080"));
        QCOMPARE(screen.copied(), std::optional<QString>(QStringLiteral("Порт")));
        QCOMPARE(screen.confirmationText(), QStringLiteral("Скопировано: Порт"));
        QVERIFY(screen.confirmationShown());
        const qsizetype waits = m_fx->sleeper.asked.size();
        QCOMPARE(m_fx->sleeper.asked.last(), 1500ms);

        m_fx->sleeper.wakeAll();
        QCOMPARE(screen.copied(), std::nullopt);
        QVERIFY(!screen.confirmationShown());
        QCOMPARE(changes.count(), 2);

        // A second copy while the first shows: the text changes, and the first timer,
        // cut short by the change, closes the confirmation at once.
        screen.copy(QStringLiteral("Адрес"), QStringLiteral("203.0.113.5"));
        QCOMPARE(screen.copied(), std::optional<QString>(QStringLiteral("Адрес")));
        screen.copy(QStringLiteral("Логин"), QStringLiteral("quib"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("quib"));
        QCOMPARE(screen.confirmationText(), QStringLiteral("Скопировано: Логин"));
        QCOMPARE(screen.copied(), std::nullopt);
        QVERIFY(!screen.confirmationShown());
        // The stale wake of the first copy changes nothing.
        QCOMPARE(m_fx->sleeper.asked.size(), waits + 1);
        m_fx->sleeper.wakeAll();
        QCOMPARE(screen.copied(), std::nullopt);
    }

    // The password row hides the password behind eight bullets, copies it anyway, and
    // reveals it on request.
    void passwordRow()
    {
        const auto model = m_fx->make<TestModel>();
        OwnServerView screen(*model, serversOf(twoServers).at(0));
        screen.setSleeper(m_fx->sleeper.sleeper());
        auto* row = screen.findChild<OwnPasswordRow*>();
        QVERIFY(row);
        QCOMPARE(row->revealButton()->shownText(), QStringLiteral("••••••••"));
        QCOMPARE(row->revealButton()->accessibleName(), QStringLiteral("Показать пароль"));
        row->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret-pass"));
        QCOMPARE(screen.confirmationText(), QStringLiteral("Скопировано: Пароль"));

        row->revealButton()->click();
        QVERIFY(screen.showPass());
        QCOMPARE(row->revealButton()->shownText(), QStringLiteral("s3cret-pass"));
        QCOMPARE(row->revealButton()->accessibleName(), QStringLiteral("Скрыть пароль"));
        // A poll that changes the record rebuilds the rows; the reveal stays.
        QList<OwnServer> changed = serversOf(twoServers);
        changed[0].state = QStringLiteral("ready");
        OwnStore::shared().setServers(changed);
        QCOMPARE(screen.parts().action->kind(), OwnAction::Kind::connect);
        QTRY_COMPARE(screen.findChildren<OwnPasswordRow*>().size(), 1);
        QCOMPARE(screen.findChild<OwnPasswordRow*>()->revealButton()->shownText(),
                 QStringLiteral("s3cret-pass"));
    }

    void copyAllOnIPv6()
    {
        const auto model = m_fx->make<TestModel>();
        OwnServerView screen(
            *model, record(R"({"nodeId":3,"name":"v6","state":"ready","socks":{"host":"::1","port":1080}})"));
        screen.setSleeper(m_fx->sleeper.sleeper());
        screen.findChild<QAbstractButton*>(QStringLiteral("copyAll"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("socks5://[::1]:1080"));
        QCOMPARE(screen.confirmationText(), QStringLiteral("Скопировано: Всё"));
    }

    // The screen follows the store's record of its server and keeps the one it opened
    // with once the server has left the list; its loop polls every 5 s.
    void screenFollowsTheStore()
    {
        const auto model = m_fx->make<TestModel>();
        fake().on(Endpoints::own, FakeService::Reply::json(twoServers));
        OwnServer opened = serversOf(twoServers).at(1);
        opened.state = QStringLiteral("ready");
        OwnServerView screen(*model, opened);
        screen.setSleeper(m_fx->sleeper.sleeper());
        screen.resize(440, 900);
        QCOMPARE(screen.parts().action->kind(), OwnAction::Kind::connect);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 1);
        QCOMPARE(m_fx->sleeper.asked.last(), 5000ms);
        QCOMPARE(screen.s().state, QStringLiteral("down"));
        QCOMPARE(screen.parts().action->kind(), OwnAction::Kind::goAuto);
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("downText")));

        // The state changed on a live screen: the explanation went, nothing overlaps.
        const auto sections = screen.findChildren<SettingsSection*>();
        QCOMPARE(sections.size(), 2);
        const auto apart = [&] {
            const QRect first(sections[0]->mapTo(&screen, QPoint()), sections[0]->size());
            const QRect second(sections[1]->mapTo(&screen, QPoint()), sections[1]->size());
            return first.bottom() < second.top();
        };
        // Nested layouts settle over a few turns of the event loop.
        QTRY_VERIFY(apart());

        fake().on(Endpoints::own, FakeService::Reply::json(otherServers));
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 2);
        QCOMPARE(m_fx->sleeper.asked.last(), 5000ms);
        QCOMPARE(screen.s(), opened);
        QCOMPARE(screen.parts().action->kind(), OwnAction::Kind::connect);
    }

    // The demo service's own servers read as a reply and show as two cards.
    void demoServiceServesTwo()
    {
        const auto model = m_fx->make<TestModel>();
        DemoService demo(fake());
        SectionHost host(*model, m_fx->sleeper);
        OwnServersSection* section = host.section;
        host.show();
        QTRY_COMPARE(section->cards().size(), 2);
        QVERIFY(OwnStore::shared().servers().at(0).socks);
        QCOMPARE(OwnStore::shared().title(QStringLiteral("own:7")), QStringLiteral("Дача"));
    }

    void screenPngs()
    {
        const auto model = m_fx->make<TestModel>();
        for (const QuibPalette* palette : {&QuibPalette::night(), &QuibPalette::day()}) {
            QuibTheme::shared().setPalette(*palette);
            for (int which : {0, 1}) {
                OwnServerView screen(*model, serversOf(twoServers).at(which));
                screen.setSleeper(m_fx->sleeper.sleeper());
                screen.resize(440, 900);
                screen.show();
                QVERIFY(QTest::qWaitForWindowExposed(&screen));
                if (which == 0)
                    screen.copy(QStringLiteral("Порт"), QStringLiteral("1080"));
                // Nothing in the column spills out of it sideways.
                for (QWidget* w : visibleOf<QWidget>(screen.parts().column))
                    QVERIFY2(w->mapTo(screen.parts().column, QPoint(w->width(), 0)).x() <=
                                 screen.parts().column->width() + 1,
                             w->metaObject()->className());
                QTRY_VERIFY(!screen.confirmationMoving());
                savePicture(
                    screen,
                    QStringLiteral("own-screen-%1-%2").arg(palette->id, which == 0 ? "socks" : "down"));
            }
        }
    }
};

QUIB_TEST_MAIN(TestOwnScreens)
#include "tst_ownscreens.moc"
