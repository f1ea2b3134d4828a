// The settings screen: which blocks show for which status, the game-mode subtitle, the
// advanced gate and its question, the app information, the appearance task's order,
// the pushes with their back button, the message banner's clear rules on a virtual
// clock, and rendered pictures of the screen.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "core/l10n.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/askcenter.h"
#include "design/kit/quibask.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "settings/advancedcard.h"
#include "settings/advancedsettings.h"
#include "settings/livelink.h"
#include "settings/overridesview.h"
#include "settings/signoutbutton.h"

#include <QDir>
#include <QScrollArea>
#include <QSignalSpy>

using namespace settingstest;
using OptText = std::optional<QString>;

namespace {
// Gives one "METHOD route" string for each request in the order recorded, so a status request
// reads "GET /api/status". Order checks then become a single list comparison, and a failure names
// the requests that differ.
QStringList routes(const QList<FakeService::Request>& requests)
{
    QStringList out;
    for (const auto& r : requests)
        out << QString::fromLatin1(r.method) + u' ' + r.route();
    return out;
}

// Searches the whole subtree for the first button whose accessible name is the localized title.
// Visibility plays no part in the match, and a title without a row gives null, so callers that
// click the result directly count on the row being there.
QuibPlainButton* linkTitled(QWidget* root, const QString& title)
{
    for (auto* button : root->findChildren<QuibPlainButton*>())
        if (button->accessibleName() == L(title))
            return button;
    return nullptr;
}
} // namespace

// Every test runs on its own SettingsFixture, which owns the fake service, the model, the page
// stack and the window. Tests prepare replies and stored preferences first and open the screen
// afterwards, because the screen asks for its data as it appears.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;
    // This accessor and model() go through the current fixture, so they work only between init()
    // and cleanup().
    FakeService& fake() { return m_f->fake(); }
    AppModel& model() { return *m_f->model; }

private Q_SLOTS:
    void init()
    {
        // The palette is shared by the whole process and render() switches it, so each test puts
        // the brand palette back instead of inheriting the last one used.
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup()
    {
        // The question lives in a shared object that outlasts the fixture. Dropping it first keeps
        // an unanswered question from reaching the next test and leaves none standing while the
        // window goes away.
        AskCenter::shared().setCurrent(std::nullopt);
        m_f.reset();
    }

    void blocksFollowTheStatus_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("email");
        QTest::newRow("no subscription, nothing known") << QByteArray() << false << false;
        QTest::newRow("subscription") << QByteArray(R"("subscription":{"title":"Год"})") << true << false;
        QTest::newRow("known without address") << QByteArray(R"("emailKnown":true)") << false << true;
        QTest::newRow("known, empty address")
            << QByteArray(R"("emailKnown":true,"email":"")") << false << true;
        QTest::newRow("known with address")
            << QByteArray(R"("emailKnown":true,"email":"a@b.ru")") << false << false;
        QTest::newRow("not known, no address") << QByteArray(R"("emailKnown":false)") << false << false;
    }
    void blocksFollowTheStatus()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, card);
        QFETCH(bool, email);
        // The status has to be in place before opening, since the screen requests it on appearing.
        m_f->serveStatus(extra);
        m_f->openLoaded();
        QTRY_COMPARE(m_f->view->parts().accountCard->isVisible(), card);
        QCOMPARE(m_f->view->parts().emailRow->isVisible(), email);
        if (email) {
            // Between the reset place and "Приложение": right after the advanced area.
            const auto* column = m_f->view->parts().column;
            const int row = column->layout()->indexOf(m_f->view->parts().emailRow);
            // The card sits in a box with its block: the box is what the column holds.
            const int advanced = column->layout()->indexOf(m_f->view->parts().advancedCard->parentWidget());
            // indexOf() answers -1 for a widget the layout does not hold. Without this check a
            // missing card would let any row position pass the comparison below.
            QVERIFY(advanced >= 0);
            QVERIFY(row > advanced);
            // ...and before "Приложение", which comes just before the sign-out button.
            QCOMPARE(row, column->layout()->indexOf(m_f->view->parts().signOut) - 2);
        }
    }

    // The subtitle depends on whether the latest status has a "game" object, so a status without
    // one turns it off again. The plain comparisons after feed() require the row to be updated
    // before feed() returns.
    void gameSubtitleFollowsEachStatus()
    {
        m_f->openLoaded();
        LiveLink* games = m_f->view->parts().games;
        QCOMPARE(games->subtitle(), SettingsView::gameOffText);
        m_f->model->feed(QJsonObject{{"game", QJsonObject{{"rttMs", 18}}}});
        QCOMPARE(games->subtitle(), SettingsView::gameOnText);
        m_f->model->feed(QJsonObject{});
        QCOMPARE(games->subtitle(), SettingsView::gameOffText);
    }

    // Walks the gate through asking, cancelling, agreeing, reopening and closing. parts().advanced
    // is null while the sections are closed, so the null checks here test the state of the gate
    // itself.
    void advancedGate()
    {
        m_f->openLoaded();
        SettingsView* view = m_f->view;
        QCOMPARE(view->parts().advancedCard->titleText(), L(QStringLiteral("Расширенные настройки")));

        // The first tap only asks; cancelling keeps the sections closed.
        view->parts().advancedCard->click();
        QVERIFY(!view->parts().advanced);
        QVERIFY(AskCenter::shared().current());
        QCOMPARE(AskCenter::shared().current()->title, QStringLiteral("Расширенные настройки"));
        // Cancelling is not listed among the actions: the only action is the consent, and
        // answering with nullopt stands for cancel.
        QCOMPARE(AskCenter::shared().current()->actions.size(), 1);
        QVERIFY(!AskCenter::shared().current()->actions.at(0).destructive);
        AskCenter::shared().answer(std::nullopt);
        QVERIFY(!view->parts().askAdvanced->isPresented());
        QVERIFY(!view->parts().advanced);
        QVERIFY(!view->advancedOpen());

        view->parts().advancedCard->click();
        // The cancelled question left nothing behind, so this second tap has to ask again before
        // there is an action whose id can be given as the answer.
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        QVERIFY(view->parts().advanced);
        QVERIFY(view->parts().advanced->isVisible());
        QCOMPARE(view->parts().advancedCard->titleText(), L(QStringLiteral("Скрыть расширенные настройки")));
        // Comparing with an optional tells a stored true from a preference that was never written.
        QCOMPARE(UserDefaults::standard().boolValue(SettingsView::advancedKey), std::optional<bool>(true));

        // A later visit finds them open; closing asks nothing.
        m_f->window.reset();
        m_f->openLoaded();
        view = m_f->view;
        QVERIFY(view->parts().advanced);
        view->parts().advancedCard->click();
        // This tap closes at once, so no question may be waiting. Consent is needed in one
        // direction only.
        QVERIFY(!AskCenter::shared().current());
        QVERIFY(!view->parts().advanced);
        QVERIFY(!view->advancedOpen());
        // Nothing of the settings changed on the way.
        QCOMPARE(fake().count(Endpoints::settingsWrite), 0);
    }

    void computerAndVersion_data()
    {
        // The computer row falls back in steps: the local host name wins, an empty one gives way
        // to the status's "device", and with neither the row shows a dash. So "studio" with device
        // "Mac" shows "studio", and "" with "Mac" shows "Mac".
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("shown");
        QTest::newRow("host name") << "studio" << QByteArray(R"("device":"Mac")") << "studio";
        QTest::newRow("device name") << "" << QByteArray(R"("device":"Mac")") << "Mac";
        QTest::newRow("neither") << "" << QByteArray() << "—";
    }
    void computerAndVersion()
    {
        QFETCH(QString, host);
        QFETCH(QByteArray, extra);
        QFETCH(QString, shown);
        // The lambda holds its own copy of the name, so it can still be called after this function
        // has returned. It is installed before opening so that the row is filled from it.
        SettingsPage::setHostName([host] { return host; });
        m_f->serveStatus(extra);
        m_f->openLoaded();
        QCOMPARE(m_f->view->parts().computer->value(), shown);
        // The version of the status the screen asked for on appearing.
        QCOMPARE(m_f->view->parts().version->value(), QStringLiteral("1.0"));
    }

    void appearanceLoadsInOrderOnEveryShowing()
    {
        m_f->openLoaded();
        // Kept as a copy, because the recorded requests are cleared before the second showing is
        // compared with it.
        const QStringList first = routes(fake().requests());
        QCOMPARE(first, (QStringList{"GET /api/status", "GET /api/settings", "GET /api/policy"}));

        // A push hides the screen; coming back runs the task again.
        fake().clearRequests();
        linkTitled(m_f->view, QStringLiteral("Устройства"))->click();
        QCOMPARE(m_f->stack->depth(), 2);
        m_f->stack->pop();
        // Waits for the full number first and compares the order afterwards, since a comparison
        // made halfway through the task would see a shorter list.
        QTRY_COMPARE(routes(fake().requests()).size(), 3);
        QCOMPARE(routes(fake().requests()), first);
    }

    void appearanceSwallowsFailures()
    {
        // Two kinds of failure: the status is refused with a 500, while the settings arrive as
        // valid JSON that holds no settings.
        fake().on(Endpoints::status, FakeService::Reply::json(R"({"error":"x"})", 500));
        fake().on(Endpoints::settings, FakeService::Reply::json("null"));
        m_f->open();
        // Policy is the last request of the task, so its arrival shows that neither failure
        // stopped the steps after it.
        QTRY_COMPARE(fake().count(Endpoints::policy), 1);
        QVERIFY(!model().settingsLoaded());
        // A failed load on appearing stays quiet, unlike a failed write, which puts its text in
        // the banner.
        QCOMPARE(model().message(), OptText());
        QVERIFY(!m_f->view->parts().banner->isVisible());
    }

    void rowsPushTheirScreens_data()
    {
        QTest::addColumn<QString>("title");
        // A screen is recognised by its object name or, failing that, by its class name. "devices"
        // matches the first way and "DnsView" may match the second.
        QTest::addColumn<QString>("screen");
        QTest::newRow("link device") << "Подключить другое устройство"
                                     << "linkDevice";
        QTest::newRow("invite") << "Пригласить друга"
                                << "invite";
        QTest::newRow("apps") << "Приложения мимо туннеля"
                              << "apps";
        QTest::newRow("split") << "Сайты мимо туннеля"
                               << "split";
        QTest::newRow("LAN proxy") << "Прокси для сети"
                                   << "lanProxy";
        QTest::newRow("devices") << "Устройства"
                                 << "devices";
        QTest::newRow("games") << "Игровой режим"
                               << "games";
        QTest::newRow("DNS") << "DNS в туннеле"
                             << "DnsView";
        QTest::newRow("multi-hop") << "Многократный переход"
                                   << "MultihopView";
        QTest::newRow("overrides") << "Переопределение IP-адресов"
                                   << "OverridesView";
    }
    void rowsPushTheirScreens()
    {
        QFETCH(QString, title);
        QFETCH(QString, screen);
        // The rows of the advanced area exist only while it is open, so the preference has to be
        // stored before the screen is built.
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        m_f->openLoaded();
        // The second visit shows that going back leaves the row usable. Row, screen and back bar
        // are looked up afresh each time, and nothing of the pushed screen is touched after the
        // back click.
        for (int visit = 0; visit < 2; ++visit) {
            QuibPlainButton* row = linkTitled(m_f->view, title);
            QVERIFY(row);
            row->click();
            QCOMPARE(m_f->stack->depth(), 2);
            QWidget* top = m_f->stack->top();
            QVERIFY(top->objectName() == screen ||
                    QString::fromLatin1(top->metaObject()->className()) == screen);
            auto* back = top->findChild<QuibBackBar*>();
            QVERIFY(back);
            back->button()->click();
            QCOMPARE(m_f->stack->depth(), 1);
        }
    }

    // The overrides screen the advanced rows open reads the list from the service the
    // settings screen talks to.
    void overridesReadThroughTheScreensService()
    {
        fake().on(
            Endpoints::overrides,
            FakeService::Reply::json(R"({"overrides":[{"host":"a.quib.example","ips":["203.0.113.7"]}]})"));
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        m_f->openLoaded();
        linkTitled(m_f->view, QStringLiteral("Переопределение IP-адресов"))->click();
        auto* screen = qobject_cast<OverridesView*>(m_f->stack->top());
        QVERIFY(screen);
        QTRY_COMPARE(screen->overrides().list().size(), 1);
        // One request exactly: opening the overrides screen loads its list a single time.
        QCOMPARE(fake().count(Endpoints::overrides), 1);
        QVERIFY(!screen->overrides().error());
    }

    // The flag and the stack follow each other both ways: setting it pushes the report screen, and
    // leaving by the back button lowers it. The flag is polled because it may fall only after
    // events have run.
    void problemReportFlag()
    {
        m_f->openLoaded();
        m_f->view->setShowReport(true);
        QVERIFY(m_f->view->showReport());
        QCOMPARE(m_f->stack->top()->objectName(), QStringLiteral("bugReport"));
        m_f->stack->top()->findChild<QuibBackBar*>()->button()->click();
        QTRY_VERIFY(!m_f->view->showReport());
        QCOMPARE(m_f->stack->depth(), 1);
    }

    void bannerClearsAfterSixSecondsIfUnchanged()
    {
        m_f->openLoaded();
        // The manual clock notes each requested duration in "asked" and queues what should happen
        // at its end in "pending". Taking the first entry and calling it ends the oldest wait, so
        // no real time passes.
        ManualSleeper& clock = m_f->bannerSleeper;
        MessageBanner* banner = m_f->view->parts().banner;

        model().setMessage(QStringLiteral("первое"));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->shownLabel(), QStringLiteral("первое"));
        QCOMPARE(clock.asked, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(6000)}));

        // A second text restarts the wait: the first wait's end leaves it alone.
        model().setMessage(QStringLiteral("второе"));
        QCOMPARE(clock.pending.size(), 2);
        // Ends the wait of "первое" while "второе" is shown. A replaced wait stays in the queue,
        // and it is its end that must have no effect.
        clock.pending.takeFirst()();
        QCOMPARE(model().message(), OptText(QStringLiteral("второе")));
        QVERIFY(banner->isVisible());
        clock.pending.takeFirst()();
        QCOMPARE(model().message(), OptText());
        QVERIFY(!banner->isVisible());

        // The same text again after something else held the line: only the newest wait counts.
        model().setMessage(QStringLiteral("третье"));
        model().setMessage(QStringLiteral("другое"));
        model().setMessage(QStringLiteral("третье"));
        // Three waits are queued here, and the first was started for the very text now shown.
        // Comparing texts alone would let it clear the line early, so a wait has to be tied to its
        // own setting of the message.
        clock.pending.takeFirst()();
        clock.pending.takeFirst()();
        QCOMPARE(model().message(), OptText(QStringLiteral("третье")));
        clock.pending.takeFirst()();
        QCOMPARE(model().message(), OptText());
    }

    void bannerTapClears()
    {
        m_f->openLoaded();
        model().setMessage(QStringLiteral("сообщение"));
        MessageBanner* banner = m_f->view->parts().banner;
        // A real click on the widget, so the banner's own mouse handling is covered and not just
        // the model's clearing.
        QTest::mouseClick(banner, Qt::LeftButton, {}, banner->rect().center());
        QCOMPARE(model().message(), OptText());
        QVERIFY(!banner->isVisible());
    }

    void leavingClearsTheShownMessage_data()
    {
        QTest::addColumn<bool>("push");
        QTest::newRow("a screen pushed over it") << true;
        QTest::newRow("the screen destroyed") << false;
    }
    void leavingClearsTheShownMessage()
    {
        // Hiding under a pushed screen and being destroyed are separate ways of leaving, and both
        // must clear the message. In the second case the view is gone, so only the model and the
        // clock, which the fixture keeps, are used afterwards.
        QFETCH(bool, push);
        m_f->openLoaded();
        model().setMessage(QStringLiteral("сообщение"));
        if (push)
            linkTitled(m_f->view, QStringLiteral("Пригласить друга"))->click();
        else
            m_f->window.reset();
        QCOMPARE(model().message(), OptText());
        // The pending wait of the gone text does nothing to a later message.
        model().setMessage(QStringLiteral("позже"));
        // The oldest entry is the wait begun for the first message. When the window was destroyed
        // this runs without its screen, so it must not depend on the view still existing.
        m_f->bannerSleeper.pending.takeFirst()();
        QCOMPARE(model().message(), OptText(QStringLiteral("позже")));
    }

    void bannerSitsOverTheTopAndGrows()
    {
        m_f->openLoaded();
        MessageBanner* banner = m_f->view->parts().banner;
        model().setMessage(QStringLiteral("коротко"));
        // Taken before the long text is set, as the measure that the wrapped banner has to exceed.
        const int oneLine = banner->height();
        QCOMPARE(banner->geometry().top(), 8);
        QCOMPARE(banner->geometry().left(), 16);
        // Sixteen pixels stay free on each side: a view 440 wide gives a banner 408 wide starting
        // at 16.
        QCOMPARE(banner->width(), m_f->view->width() - 32);
        model().setMessage(
            QStringLiteral("Очень длинное сообщение, которое никак не помещается в одну строку баннера "
                           "и потому переносится на вторую и, может быть, даже на третью строку"));
        QVERIFY(banner->height() > oneLine);
        // Growing is not enough: the height must also cover what the wrapped text needs at this
        // width, or its last line would be cut.
        QVERIFY(banner->height() >= banner->heightForWidth(banner->width()));
        // It floats over the list, drawn above it.
        QCOMPARE(banner->parentWidget(), m_f->view);
        // Qt paints siblings in the order of the child list, so the later one lies on top.
        QVERIFY(m_f->view->children().indexOf(banner) >
                m_f->view->children().indexOf(m_f->view->parts().scrollArea));
    }

    void render_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("advanced");
        QTest::newRow("brand-basic") << "brand" << false;
        QTest::newRow("brand-advanced") << "brand" << true;
        QTest::newRow("day-basic") << "day" << false;
        QTest::newRow("day-advanced") << "day" << true;
    }
    void render()
    {
        QFETCH(QString, palette);
        QFETCH(bool, advanced);
        // Palette, gate and status are all settled before opening, so the screen is built in the
        // state to be pictured.
        QuibTheme::shared().setPalette(QuibPalette::resolve(palette, true));
        UserDefaults::standard().set(SettingsView::advancedKey, advanced);
        m_f->serveStatus(
            R"("subscription":{"title":"Год"},"emailKnown":true,"device":"Mac","version":"2.4.1")");
        m_f->openLoaded(QSize(440, 900));
        model().setMessage(QStringLiteral("Настройки ещё загружаются — попробуйте через секунду"));
        // Tall enough for the whole column, so the picture shows every block.
        const int full = m_f->view->parts().column->sizeHint().height();
        m_f->window->resize(440, full);
        // The grab has to wait until the scroll area has taken the new height; an earlier one
        // could miss the lower blocks.
        QTRY_COMPARE(m_f->view->parts().scrollArea->viewport()->height(), full);
        const QImage shot = m_f->window->grab().toImage();
        // Nothing sticks out of the column sideways.
        for (QWidget* w : m_f->view->parts().column->findChildren<QWidget*>()) {
            // A hidden widget may keep a position that no layout has updated, so only visible ones
            // are measured.
            if (!w->isVisible())
                continue;
            // Nested widgets have positions relative to their own parents; mapping them to the
            // column makes the edges comparable.
            const QRect r(w->mapTo(m_f->view->parts().column, QPoint(0, 0)), w->size());
            QVERIFY2(r.right() <= m_f->view->parts().column->width(),
                     qPrintable(w->metaObject()->className()));
        }
        // The row's tag goes into the name, as in settings-day-basic.png, so no row overwrites
        // another's picture. A failed save fails the test.
        QVERIFY(shot.save(
            QDir(testOutputDir()).filePath(QStringLiteral("settings-%1.png").arg(QTest::currentDataTag()))));
    }
};

QUIB_TEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
