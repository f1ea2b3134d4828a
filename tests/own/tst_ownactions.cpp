// Connecting through an own server and falling back to the automatic choice: exactly
// one connect per press in every case, what it sends, and the control each state gets.

#include "common/testmain.h"
#include "design/controls/quibtheme.h"
#include "model/testmodel.h"
#include "own/ownaction.h"
#include "own/ownactions.h"
#include "platform/haptics.h"

#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;

namespace {

// Only the members, without the outer braces. They say the same as the object in bringUp(), so the
// served status agrees with what the model was fed.
const QByteArray upReport = R"("state":"connected","connected":true,"profile":"🇩🇪 Берлин")";

OwnServer ownServer(qint64 id, const QString& state)
{
    // The id decides the selection: node 7 is stored and sent as "own:7". The name is only for
    // show.
    OwnServer s;
    s.nodeId = id;
    s.name = QStringLiteral("🇳🇱 Дом");
    s.state = state;
    return s;
}

void bringUp(OpenModel& model)
{
    model.setVpnKnown(true);
    model.feed(QJsonObject{{"state", "connected"}, {"connected", true}, {"profile", "🇩🇪 Берлин"}});
}

} // namespace

class TestOwnActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;

private Q_SLOTS:
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    void cleanup() { m_fx.reset(); }

    // The decision table: which operation, the selection before, whether the tunnel is up.
    void onePressOneConnect_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<OptText>("before");
        QTest::addColumn<bool>("up");
        QTest::addColumn<OptText>("after");
        QTest::addColumn<QJsonObject>("body");
        // The two bodies a press can send. The automatic choice is an empty name with `auto` true,
        // and as a selection it is an empty optional.
        const QJsonObject own{{"name", "own:7"}, {"auto", false}};
        const QJsonObject automatic{{"name", ""}, {"auto", true}};
        // Pressing connect on the server already selected still has to connect once, although the
        // selection does not change. The same goes for the automatic choice below.
        QTest::newRow("connect, this server, up")
            << "connect" << OptText("own:7") << true << OptText("own:7") << own;
        QTest::newRow("connect, this server, down")
            << "connect" << OptText("own:7") << false << OptText("own:7") << own;
        QTest::newRow("connect, other server, up")
            << "connect" << OptText("own:8") << true << OptText("own:7") << own;
        QTest::newRow("connect, country, down")
            << "connect" << OptText("country:DE") << false << OptText("own:7") << own;
        QTest::newRow("connect, automatic, up") << "connect" << OptText() << true << OptText("own:7") << own;
        QTest::newRow("connect, automatic, down")
            << "connect" << OptText() << false << OptText("own:7") << own;
        QTest::newRow("auto, automatic, up") << "auto" << OptText() << true << OptText() << automatic;
        QTest::newRow("auto, automatic, down") << "auto" << OptText() << false << OptText() << automatic;
        QTest::newRow("auto, own server, up") << "auto" << OptText("own:7") << true << OptText() << automatic;
        QTest::newRow("auto, own server, down")
            << "auto" << OptText("own:7") << false << OptText() << automatic;
    }

    // Counted where the connects start: exactly one, at once.
    void onePressOneConnect()
    {
        QFETCH(QString, operation);
        QFETCH(OptText, before);
        QFETCH(bool, up);
        QFETCH(OptText, after);
        const auto model = m_fx->make<TestModel>();
        model->setSelected(before);
        if (up)
            bringUp(*model);
        model->setMessage(QStringLiteral("старое"));
        // The setup must not have started a connect by itself, or the count of 1 below would prove
        // nothing about the press.
        QCOMPARE(model->connectCalls, 0);

        if (operation == u"connect")
            ownConnect(*model, ownServer(7, QStringLiteral("ready")));
        else
            ownGoAuto(*model);

        // Checked without waiting: the connect has to start within the call, not from a later turn
        // of the event loop.
        QCOMPARE(model->connectCalls, 1);
        QCOMPARE(model->selected(), after);
        // The choice is stored as well as held in the model. For the automatic choice the stored
        // string has to be absent, not empty.
        QCOMPARE(UserDefaults::standard().string(AppModel::selectedKey), after);
        // A changed selection clears the old message. Where it stays the same, as from "own:7" to
        // "own:7", the test leaves the message open.
        if (before != after)
            QCOMPARE(model->message(), OptText());
    }

    // The same presses through the control against the service: one POST with the body
    // that names the server, or the automatic choice.
    void onePressOnePost_data() { onePressOneConnect_data(); }
    void onePressOnePost()
    {
        QFETCH(QString, operation);
        QFETCH(OptText, before);
        QFETCH(bool, up);
        QFETCH(OptText, after);
        QFETCH(QJsonObject, body);
        const auto model = m_fx->make<OpenModel>();
        model->setSelected(before);
        if (up)
            bringUp(*model);
        // With the tunnel down the report has no members.
        m_fx->serveStatus(up ? upReport : QByteArray());
        m_fx->fake().on(Endpoints::connect, FakeService::Reply::json(R"({"ok":true})"));

        // The control picks the operation from the server's state, so the state stands in for it
        // here: "ready" gives the connect button and "down" the one that goes to automatic.
        OwnAction action(
            *model, ownServer(7, operation == u"connect" ? QStringLiteral("ready") : QStringLiteral("down")));
        QVERIFY(action.button());
        action.button()->click();

        QTRY_COMPARE(m_fx->count(Endpoints::connect), 1);
        // The first wait ends as soon as one POST is in. Waiting for the model to finish gives a
        // second one time to show up before the requests are counted again.
        QTRY_VERIFY(!model->busy());
        const auto sent = m_fx->fake().requests(Endpoints::connect);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(sent.at(0).body).object(), body);
        QCOMPARE(model->selected(), after);
    }

    void controlFollowsTheState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("role");
        // The server in use gets a check mark and no button; the empty title stands for that.
        QTest::newRow("connected") << "connected" << int(OwnAction::Kind::check) << ""
                                   << "brand";
        QTest::newRow("unavailable") << "unavailable" << int(OwnAction::Kind::none) << ""
                                     << "";
        QTest::newRow("down") << "down" << int(OwnAction::Kind::goAuto) << "Перейти на авто"
                              << "orange";
        QTest::newRow("available") << "ready" << int(OwnAction::Kind::connect) << "Подключиться"
                                   << "brand";
        // States are matched with their exact case: "Connected" is not "connected" and falls
        // through to the connect button.
        QTest::newRow("capital C") << "Connected" << int(OwnAction::Kind::connect) << "Подключиться"
                                   << "brand";
    }
    void controlFollowsTheState()
    {
        QFETCH(QString, state);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, role);
        const auto model = m_fx->make<TestModel>();
        // Built as "ready" and then changed, so the rows also check that a control already there
        // drops or replaces its connect button.
        OwnAction action(*model, ownServer(7, QStringLiteral("ready")));
        action.setServer(ownServer(7, state));
        QCOMPARE(int(action.kind()), kind);
        if (title.isEmpty()) {
            QVERIFY(!action.button());
        } else {
            QVERIFY(action.button());
            QCOMPARE(action.button()->text(), title);
            const QuibPalette& p = QuibTheme::shared().palette();
            QCOMPARE(action.button()->color(), role == u"orange" ? p.orange : p.brand);
        }
        // Only the kind `none` takes no room. The check mark has a size although it has no button.
        QCOMPARE(action.sizeHint().isEmpty(), kind == int(OwnAction::Kind::none));
        // The check mark has no text of its own, so its meaning goes into the accessible name. The
        // other kinds leave that name empty.
        QCOMPARE(action.accessibleName(),
                 kind == int(OwnAction::Kind::check) ? QStringLiteral("Подключён") : QString());
    }

    void busyModelDimsAndRefuses()
    {
        const auto model = m_fx->make<TestModel>();
        OwnAction action(*model, ownServer(7, QStringLiteral("ready")));
        action.resize(action.sizeHint());
        action.show();
        QVERIFY(QTest::qWaitForWindowExposed(&action));
        model->setBusy(true);
        QVERIFY(!action.button()->isEnabled());
        // A real mouse event rather than click(), so it takes the path of a user's press: the
        // disabled button must swallow it, with no connect and no change of selection.
        QTest::mouseClick(action.button(), Qt::LeftButton, {}, action.button()->rect().center());
        QCOMPARE(model->connectCalls, 0);
        QCOMPARE(model->selected(), OptText());

        model->setBusy(false);
        QVERIFY(action.button()->isEnabled());
        // The haptics object is shared by the whole process. Emptied here, it holds only what the
        // next press asks for, and the list below can be compared whole.
        Haptics::shared().clear();
        QTest::mouseClick(action.button(), Qt::LeftButton, {}, action.button()->rect().center());
        // One and not two: the press made while the model was busy was dropped, not kept for
        // later.
        QCOMPARE(model->connectCalls, 1);
        QCOMPARE(model->selected(), OptText("own:7"));
        // The selection changed while the control was on screen.
        QCOMPARE(Haptics::shared().requests(), QList<Haptics::Kind>{Haptics::Kind::impactLight});
    }
};

QUIB_TEST_MAIN(TestOwnActions)
#include "tst_ownactions.moc"
