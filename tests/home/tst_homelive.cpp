// The home screen while the state changes under it: probe results arrive, special mode
// starts, the post-quantum hint shows, a long message is set, a connect fails, the tunnel
// goes down. After each step every visible block has the height it needs and no two
// blocks overlap. Replies of the fake service are held and released by the test.
#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/motion/hintforwarder.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/revealslot.h"
#include "home/gamemodechip.h"
#include "home/homeview.h"
#include "home/noticesbell.h"
#include "homefixture.h"
#include "own/ownaction.h"
#include "own/owncardtexts.h"
#include "own/ownserver.h"
#include "own/ownserverssection.h"
#include "own/ownstore.h"
#include "shell/layoutaudit.h"
#include "shell/maintabbar.h"
#include "switches/powercontrol.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// What a block of a column needs: its height for its width, else its hint, within its bounds.
int neededHeight(const QWidget* w)
{
    const int want = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
    return std::clamp(want, w->minimumHeight(), w->maximumHeight());
}

bool inVerticalColumn(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    const auto* box = parent ? qobject_cast<const QBoxLayout*>(parent->layout()) : nullptr;
    return box && box->indexOf(const_cast<QWidget*>(w)) >= 0 &&
           (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
}

QString describe(const QWidget* w)
{
    QString path;
    for (const QWidget* at = w; at && !qobject_cast<const HomeView*>(at); at = at->parentWidget())
        path.prepend(QLatin1String(at->metaObject()->className()) + u'/');
    return path;
}

// Every visible block below `root` that sits in a vertical column has the height it needs,
// and the children of every column lie apart. Empty when all is well.
QString blockFault(HomeView* view)
{
    // The blocks of the scrolling page.
    QWidget* root = view->findChild<QScrollArea*>()->widget();
    QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!w->isVisible() || !inVerticalColumn(w))
            continue;
        if (w->height() != neededHeight(w))
            return QStringLiteral("%1 is %2 px high at width %3, needs %4")
                .arg(describe(w))
                .arg(w->height())
                .arg(w->width())
                .arg(neededHeight(w));
        // Blocks of one column lie apart (what lies over the column on purpose, such as
        // the power control, is not in its layout).
        for (QWidget* other : all)
            if (other != w && other->parentWidget() == w->parentWidget() && other->isVisible() &&
                inVerticalColumn(other) && w->geometry().intersects(other->geometry()))
                return QStringLiteral("%1 overlaps %2").arg(describe(w), describe(other));
    }
    // A stand-in shows its one child over its whole area.
    for (QWidget* w : all) {
        auto* forwarder = qobject_cast<HintForwarder*>(w);
        if (!forwarder || !forwarder->isVisible())
            continue;
        for (QObject* o : forwarder->children())
            if (auto* child = qobject_cast<QWidget*>(o);
                child && child->isVisible() && child->size() != forwarder->size())
                return QStringLiteral("%1 is %2x%3 inside %4x%5")
                    .arg(describe(child))
                    .arg(child->width())
                    .arg(child->height())
                    .arg(forwarder->width())
                    .arg(forwarder->height());
    }
    return {};
}

QByteArray statusBody(const QJsonObject& fields)
{
    QJsonObject json{{"connected", false},
                     {"killSwitch", false},
                     {"loggedIn", true},
                     {"version", "1.0"},
                     {"state", "offline"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        json.insert(it.key(), it.value());
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QJsonObject probeEntry(const QString& name, int rtt)
{
    return QJsonObject{{"name", name}, {"rtt", rtt}};
}

// Home in a window of the issue's size, on the backdrop.
struct LiveScreen
{
    explicit LiveScreen(AppModel& model) : host(quibAccent(model.looksUp()), false)
    {
        host.resize(440, 840);
        box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        view = new HomeView(model, {});
        box->addWidget(view);
    }
    Backdrop host;
    QVBoxLayout* box;
    HomeView* view;
};

} // namespace

class TestHomeLive : public QObject
{
    Q_OBJECT

    // The blocks settle on a later turn of the event loop; fails with the fault otherwise.
#define CHECK_BLOCKS(view, step)                                                                             \
    do {                                                                                                     \
        checkBlocks(view, step);                                                                             \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

    static void checkBlocks(HomeView* view, const char* step)
    {
        QTRY_VERIFY2(blockFault(view).isEmpty(),
                     qPrintable(QString::fromLatin1(step) + QStringLiteral(": ") + blockFault(view)));
        // Going away and coming back lays the screen out from scratch: the same heights.
        view->hide();
        view->show();
        QTRY_VERIFY2(blockFault(view).isEmpty(),
                     qPrintable(QString::fromLatin1(step) + QStringLiteral(" after coming back: ") +
                                blockFault(view)));
    }

private Q_SLOTS:
    void blocksKeepTheirHeightWhileTheStateChanges()
    {
        ModelFixture f;
        QuietLooks looks;
        auto model = f.make<OpenModel>();
        FakeService& service = f.fake();
        QJsonObject status;
        service.on(Endpoints::status, [&status](const FakeService::Request&) {
            return FakeService::Reply::json(statusBody(status));
        });
        service.on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        model->feed(status);
        model->setVpnKnown(true);
        model->setProfiles({profileNamed("🇩🇪 Берлин"), profileNamed("🇫🇷 Париж"), profileNamed("🇳🇱 Амстердам"),
                            profileNamed("🇫🇮 Хельсинки")});

        LiveScreen screen(*model);
        Backdrop& host = screen.host;
        HomeView* view = screen.view;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        CHECK_BLOCKS(view, "off");
        savePng(host, QStringLiteral("home-live-1-off"));

        // Probe results arrive: the fastest-servers block appears under the button.
        const QJsonArray results{probeEntry("🇩🇪 Берлин", 48), probeEntry("🇫🇷 Париж", 95),
                                 probeEntry("🇳🇱 Амстердам", 230), probeEntry("🇫🇮 Хельсинки", 61)};
        service.on(Endpoints::probe,
                   FakeService::Reply::held(FakeService::Reply::json(
                       QJsonDocument(QJsonObject{{"results", results}}).toJson(QJsonDocument::Compact))));
        AppModel::detach(model->measure());
        QTRY_COMPARE(service.heldCount(), 1);
        CHECK_BLOCKS(view, "probing");
        service.release();
        QTRY_VERIFY(!model->probing());
        QCOMPARE(model->probe().size(), 4);
        CHECK_BLOCKS(view, "probe results");
        savePng(host, QStringLiteral("home-live-2-probed"));

        // Connect; the service then reports the special mode with a quota.
        service.on(Endpoints::connect, FakeService::Reply::held(FakeService::Reply::json("{}")));
        AppModel::detach(model->toggle());
        QTRY_COMPARE(service.heldCount(), 1);
        CHECK_BLOCKS(view, "connecting");
        status = QJsonObject{{"state", "connected"},
                             {"connected", true},
                             {"profile", "🇩🇪 Берлин"},
                             {"pingMs", 44},
                             {"whitelist", true},
                             {"special", QJsonObject{{"usedBytes", 930000000},
                                                     {"limitBytes", 1000000000},
                                                     {"resetsAt", "2026-05-05T00:00:00Z"}}}};
        service.release();
        QTRY_VERIFY(view->parts().special->isShown());
        QTRY_VERIFY(!model->busy());
        CHECK_BLOCKS(view, "special mode");
        savePng(host, QStringLiteral("home-live-3-special"));

        // The next poll says post-quantum protection is unavailable on this server.
        status.insert("pqMode", true);
        AppModel::detach(model->tick());
        QTRY_COMPARE(view->pqLine(), 2);
        CHECK_BLOCKS(view, "post-quantum hint");
        savePng(host, QStringLiteral("home-live-4-pq-hint"));

        // A long message.
        model->setMessage(
            QStringLiteral("Сервис не ответил вовремя: проверьте, что служба QUIB запущена, "
                           "и попробуйте ещё раз через минуту, а если не поможет — напишите нам"));
        QVERIFY(view->parts().message->isShown());
        CHECK_BLOCKS(view, "long message");
        savePng(host, QStringLiteral("home-live-5-message"));

        // Disconnect.
        service.on(Endpoints::disconnect, FakeService::Reply::held(FakeService::Reply::json("{}")));
        AppModel::detach(model->toggle());
        QTRY_COMPARE(service.heldCount(), 1);
        CHECK_BLOCKS(view, "disconnecting");
        status = QJsonObject{};
        service.release();
        QTRY_VERIFY(!model->looksUp());
        QTRY_VERIFY(!model->busy());
        QTRY_VERIFY(view->parts().speedTest->isShown());
        CHECK_BLOCKS(view, "disconnected");
        savePng(host, QStringLiteral("home-live-6-off-again"));

        // A connect that fails: the message and the button that searches for a working server.
        service.on(
            Endpoints::connect,
            FakeService::Reply::held(FakeService::Reply::json(
                R"({"error":"Не удалось подключиться к серверу: он не ответил за отведённое время"})", 502)));
        AppModel::detach(model->toggle());
        QTRY_COMPARE(service.heldCount(), 1);
        service.release();
        QTRY_VERIFY(view->parts().message->isShown());
        QTRY_VERIFY(!model->busy());
        CHECK_BLOCKS(view, "failed connect");
        savePng(host, QStringLiteral("home-live-7-failed"));
        service.clearRoutes();
    }

    // In a window narrower than the crash card's buttons and the own-server cards' rows
    // the blocks stack what they hold, and still get the height that needs while the
    // state changes under them: the crash card comes, own servers arrive, the tunnel
    // comes up and drops, the crash is cleared.
    void narrowWindowWhileTheStateChanges()
    {
        ModelFixture f;
        QuietLooks looks;
        auto model = f.make<OpenModel>();
        FakeService& service = f.fake();
        QJsonObject status;
        service.on(Endpoints::status, [&status](const FakeService::Request&) {
            return FakeService::Reply::json(statusBody(status));
        });
        service.on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        QByteArray own = R"({"servers":[]})";
        service.on(Endpoints::own,
                   [&own](const FakeService::Request&) { return FakeService::Reply::json(own); });
        model->feed(status);
        model->setVpnKnown(true);

        LiveScreen screen(*model);
        Backdrop& host = screen.host;
        HomeView* view = screen.view;
        host.resize(320, 760);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Nothing wider than the window, nothing cut.
        const auto step = [&](const char* name) {
            checkBlocks(view, name);
            if (QTest::currentTestFailed())
                return;
            savePng(host,
                    QStringLiteral("home-live-narrow-") + QString::fromLatin1(name).replace(u' ', u'-'));
            QTRY_VERIFY2(layoutaudit::faults(&host).isEmpty(),
                         qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") +
                                    layoutaudit::faults(&host).join(QStringLiteral("; "))));
        };
        step("off");
        if (QTest::currentTestFailed())
            return;

        const auto poll = [&](const QJsonObject& next) {
            status = next;
            AppModel::detach(model->tick());
        };
        poll(QJsonObject{{"crashed", true}});
        QTRY_VERIFY(view->parts().crash->isShown());
        step("crash card");
        if (QTest::currentTestFailed())
            return;

        // What the service lists from now on, and what the section's poll brought.
        own = R"({"servers":[
            {"nodeId":1,"name":"🇩🇪 Франкфурт-на-Майне, домашний сервер на даче","state":"ready"},
            {"nodeId":2,"name":"Дача","country":"nl","state":"down"}]})";
        OwnStore::shared().setServers(decodeJson<OwnBody>(own).servers);
        step("own servers");
        if (QTest::currentTestFailed())
            return;
        // The names keep room to be read: the controls went under them.
        const QList<OwnServerCard*> cards = view->findChild<OwnServersSection*>()->cards();
        QCOMPARE(cards.size(), 2);
        for (OwnServerCard* card : cards) {
            QVERIFY(card->parts().texts->width() >= OwnSectionLook().leastTexts);
            QVERIFY(card->parts().action->geometry().top() > card->parts().open->geometry().bottom());
        }

        poll(QJsonObject{
            {"crashed", true}, {"state", "connected"}, {"connected", true}, {"profile", "🇩🇪 Берлин"}});
        QTRY_VERIFY(model->looksUp());
        step("connected");
        if (QTest::currentTestFailed())
            return;

        poll(QJsonObject{{"crashed", true}, {"state", "offline"}});
        QTRY_VERIFY(!model->looksUp());
        QTRY_VERIFY(view->parts().speedTest->isShown());
        step("tunnel dropped");
        if (QTest::currentTestFailed())
            return;

        poll(QJsonObject{{"state", "offline"}});
        QTRY_VERIFY(!view->parts().crash->isShown());
        step("crash cleared");
        OwnStore::shared().setServers({});
        service.clearRoutes();
    }

    // Every control Tab stops at is visibly marked, and a text button's ring keeps clear of
    // its label: it reaches past the button's own edges.
    void everyFocusStopIsMarked()
    {
        ModelFixture f;
        QuietLooks looks;
        auto model = f.make<OpenModel>();
        f.fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        model->setVpnKnown(true);
        model->feed(QJsonObject{});
        model->setMessage(QStringLiteral("Не удалось подключиться"));
        QVERIFY(model->canFindWorking());
        LiveScreen screen(*model);
        Backdrop& host = screen.host;
        HomeView* view = screen.view;
        MainTabBar tabs;
        screen.box->addWidget(&tabs, 0, Qt::AlignHCenter);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QTRY_VERIFY(blockFault(view).isEmpty());

        struct Stop
        {
            const char* name;
            QWidget* widget;
            bool ringOutside;
        };
        auto* chip = view->findChild<GameModeButton*>();
        QVERIFY(chip);
        const QList<Stop> stops{Stop{"power", view->parts().power, false},
                                Stop{"game chip", chip, true},
                                Stop{"find working", view->parts().findWorking, true},
                                Stop{"server card", view->parts().cardButton, false},
                                Stop{"bell", view->parts().bell, false},
                                Stop{"tab", tabs.button(1), false}};
        for (const Stop& stop : stops) {
            QVERIFY2(stop.widget->focusPolicy() & Qt::TabFocus, stop.name);
            stop.widget->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY2(stop.widget->hasFocus(), stop.name);
            const QImage marked = host.grab().toImage();
            stop.widget->clearFocus();
            const QImage plain = host.grab().toImage();
            const QRect own(stop.widget->mapTo(&host, QPoint()), stop.widget->size());
            int changed = 0, outside = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    if (marked.pixel(x, y) != plain.pixel(x, y)) {
                        ++changed;
                        if (!own.adjusted(-2, -2, 2, 2).contains(x, y))
                            ++outside;
                    }
            // A 2-px ring round even the smallest control changes well over a hundred pixels.
            QVERIFY2(changed > 150,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(stop.name)).arg(changed)));
            if (stop.ringOutside)
                QVERIFY2(
                    outside > 100,
                    qPrintable(QStringLiteral("%1: %2 outside").arg(QLatin1String(stop.name)).arg(outside)));
        }
        view->parts().findWorking->setFocus(Qt::TabFocusReason);
        savePng(host, QStringLiteral("home-live-focus-find-working"));
    }

    // When the tunnel goes down or comes up the server card glides to its new place on
    // the card group's spring instead of jumping there in one frame.
    void cardsGlideOnTheSpring_data()
    {
        QTest::addColumn<bool>("connecting");
        QTest::newRow("disconnect") << false;
        QTest::newRow("connect") << true;
    }
    void cardsGlideOnTheSpring()
    {
        QFETCH(bool, connecting);
        ModelFixture f;
        QuibTheme::shared().setPalette(QuibPalette::night());
        auto model = f.make<OpenModel>();
        f.fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        const QJsonObject on{
            {"state", "connected"}, {"connected", true}, {"profile", "🇩🇪 Берлин"}, {"pingMs", 44}};
        model->setVpnKnown(true);
        model->feed(connecting ? QJsonObject{} : on);
        LiveScreen screen(*model);
        Backdrop& host = screen.host;
        HomeView* view = screen.view;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QWidget* card = view->parts().cardButton;
        QTRY_VERIFY(blockFault(view).isEmpty());

        QuibFrameClock& clock = QuibFrameClock::shared();
        clock.setManual(true);
        const auto cardTop = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return card->mapTo(&host, QPoint()).y();
        };
        const int before = cardTop();
        model->feed(connecting ? on : QJsonObject{});
        QList<int> tops{cardTop()};
        for (int frame = 0; frame < 90 && clock.activeCount() > 0; ++frame) {
            clock.advance(1.0 / 60.0);
            tops << cardTop();
        }
        clock.setManual(false);
        QTRY_VERIFY(blockFault(view).isEmpty());
        const int after = cardTop();
        QVERIFY2(std::abs(after - before) > 100,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(tops.last(), after);
        int largestStep = 0;
        for (qsizetype i = 1; i < tops.size(); ++i)
            largestStep = std::max(largestStep, std::abs(tops.at(i) - tops.at(i - 1)));
        QVERIFY2(std::abs(tops.first() - before) < 25, qPrintable(QString::number(tops.first() - before)));
        // A critically damped spring of 0.45 s covers at most about a sixth of the way in one frame.
        QVERIFY2(largestStep < std::abs(after - before) / 4,
                 qPrintable(QStringLiteral("step %1 of %2").arg(largestStep).arg(after - before)));
        // It moves one way only: no overshoot with full damping.
        for (qsizetype i = 1; i < tops.size(); ++i)
            QVERIFY((after - before) * (tops.at(i) - tops.at(i - 1)) >= 0);
    }
};

QUIB_TEST_MAIN(TestHomeLive)
#include "tst_homelive.moc"
