// The home screen as a whole: its looks in every phase and palette, what it shows for
// the model's state, the power action, the visible flag and its idle cost.
#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/revealslot.h"
#include "home/crashbanner.h"
#include "home/homeview.h"
#include "home/noticesbell.h"
#include "home/servercard.h"
#include "home/speedpanel.h"
#include "home/statuspill.h"
#include "homefixture.h"
#include "platform/haptics.h"
#include "screen/speedbutton.h"
#include "switches/classicswitch.h"
#include "switches/powercontrol.h"
#include "switches/switchstyle.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Puts one HomeView in a host window. The host owns the view through its layout, so view is valid
// exactly as long as the Screen lives. The view is built on the model by reference, so the tests
// declare the model first and it is destroyed last.
struct Screen
{
    // The accent is read from the model once, here; a phase applied later does not touch it in
    // this struct. The callback captures this, and opened is already 0 when it is handed over,
    // since members are initialised before the body runs.
    explicit Screen(TestModel& model) : host(quibAccent(model.looksUp()), false)
    {
        host.resize(440, 960);
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        // Made without a parent: addWidget on a layout already installed on the host reparents it,
        // and the host then deletes it.
        view = new HomeView(model, [this] { ++opened; });
        box->addWidget(view);
    }
    Backdrop host;
    HomeView* view;
    int opened = 0;
};
} // namespace

// The base class supplies m_model and m_fixture. QtTest runs the private slots, feeding those with
// a matching _data slot one row at a time; the helpers above the slots are not run as tests.
class TestHomeScreen : public HomeTestCase
{
    Q_OBJECT

    // What could still make the screen paint by itself: a reply on its way, the frame
    // clock, a timer under the screen or the pill's once-a-second clock.
    QString wakeSourceOf(QWidget& root) const
    {
        // The first reason found is returned and an empty string means rest, so a failed
        // comparison prints what is still awake.
        if (m_fixture->service.core->openExchanges() > 0)
            return QStringLiteral("a reply on its way");
        for (const StatusPill* pill : root.findChildren<StatusPill*>())
            if (pill->ticking())
                return QStringLiteral("the pill's clock ticks");
        return wakeSource(&root);
    }

    // Waits on the real clock until the screen has come to rest; then nothing is left to
    // wake it, and running what is posted paints nothing.
    void expectIdle(QWidget& root)
    {
        // On failure these macros return from this helper only; the calling test goes on to its
        // next line.
        QTRY_COMPARE_WITH_TIMEOUT(wakeSourceOf(root), QString(), 10000);
        runPostedWork(); // the last frame's paint
        // Asked again because the work just run could itself have started a timer or a request.
        QCOMPARE(wakeSourceOf(root), QString());
        // Created after the flush so that the last frame's own paint is not counted; anything
        // recorded from here on is a paint nobody needed.
        PaintCounter counter(&root);
        runPostedWork();
        QCOMPARE(counter.who, QStringList());
    }

private Q_SLOTS:
    void visibleFlagFollowsTheScreen()
    {
        Phases::off(*m_model); // logged in
        Screen screen(*m_model);
        // Cleared first, so the true found after show() can only have come from the screen
        // appearing.
        m_model->setHomeVisible(false);
        screen.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
        QVERIFY(m_model->homeVisible());
        // Appearing asks for the notices.
        QTRY_VERIFY(m_fixture->service.service.count(Endpoints::notices) >= 1);
        screen.view->hide(); // another tab took its place
        QVERIFY(!m_model->homeVisible());
        screen.view->show();
        QVERIFY(m_model->homeVisible());
        // Here the view itself is not hidden, only its window, so the flag has to follow real
        // visibility and not just calls on the view.
        screen.host.hide(); // the window went away
        QVERIFY(!m_model->homeVisible());
    }

    void powerTapIsDroppedWhileBusy()
    {
        Phases::off(*m_model);
        Screen screen(*m_model);
        screen.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
        ClassicSwitch* knob = screen.view->parts().power->viewAs<ClassicSwitch>();
        // Nothing on the screen lies over the switch: a click there reaches it.
        const QPoint centre = knob->mapTo(&screen.host, knob->trackRect().center().toPoint());
        // childAt gives the deepest child at the point, or null; a part inside the switch
        // therefore counts as a hit, while null fails with the text "nothing".
        QWidget* hit = screen.host.childAt(centre);
        QVERIFY2(hit == knob || knob->isAncestorOf(hit), hit ? hit->metaObject()->className() : "nothing");
        m_model->setBusy(true);
        QTest::mouseClick(knob, Qt::LeftButton, {}, knob->trackRect().center().toPoint());
        QCOMPARE(m_model->connectCalls, 0);
        m_model->setBusy(false);
        // The same click at the same point now counts, which shows the earlier one was dropped for
        // being busy and did not miss. A total of 1 also shows that the dropped tap was not kept
        // and replayed.
        QTest::mouseClick(knob, Qt::LeftButton, {}, knob->trackRect().center().toPoint());
        QCOMPARE(m_model->connectCalls, 1);
        // The card opens the servers tab; the bell asks for the notices screen.
        QTest::mouseClick(screen.view->parts().cardButton, Qt::LeftButton);
        QCOMPARE(screen.opened, 1);
        // The spy must exist before the click, as it records only signals sent after its creation.
        QSignalSpy notices(screen.view, &HomeView::showNoticesChanged);
        QTest::mouseClick(screen.view->parts().bell, Qt::LeftButton);
        QVERIFY(screen.view->showNotices());
        QCOMPARE(notices.count(), 1);
    }

    void phaseOnPlaysSuccessOnce()
    {
        Phases::off(*m_model);
        Screen screen(*m_model);
        // Cleared after the screen is built, so that nothing requested during construction is
        // counted.
        Haptics::shared().clear();
        Phases::connecting(*m_model);
        QVERIFY(Haptics::shared().requests().isEmpty());
        Phases::on(*m_model);
        // The control's own on-change success and the screen's phase success.
        const QList<Haptics::Kind> expected{Haptics::Kind::success, Haptics::Kind::success};
        QCOMPARE(Haptics::shared().requests(), expected);
        // A new report with a different ping but the same phase: success belongs to the change
        // into "on", not to each report that says "on".
        Phases::on(*m_model, QJsonObject{{"pingMs", 30}}); // still on: nothing more
        QCOMPARE(Haptics::shared().requests().size(), 2);
    }

    void titleAndPowerStateFollowThePhase_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("pending");
        QTest::newRow("off") << "off"
                             << "Не защищено" << false << false;
        QTest::newRow("searching") << "searching"
                                   << "Подключаюсь…" << false << true;
        QTest::newRow("connecting") << "connecting"
                                    << "Подключаюсь…" << false << true;
        QTest::newRow("on") << "on"
                            << "Защищено" << true << false;
        // The one row with both flags true: a connection being restored still counts as on while
        // it is pending.
        QTest::newRow("recovering") << "recovering"
                                    << "Восстанавливаю…" << true << true;
        QTest::newRow("stopping") << "stopping"
                                  << "Отключаюсь…" << false << true;
    }
    void titleAndPowerStateFollowThePhase()
    {
        QFETCH(QString, phase);
        QFETCH(QString, title);
        QFETCH(bool, on);
        QFETCH(bool, pending);
        Screen screen(*m_model);
        // Applied after the screen is built, so this checks that a live screen follows the model,
        // not just how it starts.
        Phases::apply(*m_model, phase);
        QCOMPARE(screen.view->titleText(), title);
        // The rounded face sets "…" as raised dots: what it draws has full stops instead.
        QCoreApplication::processEvents();
        bool titleShown = false;
        for (auto* label : screen.view->findChildren<QLabel*>()) {
            // The host is never shown in this test, so isVisible() would be false for every label.
            // isVisibleTo asks whether the label would show if the view did.
            if (label->font().family() != u"NanumSquareRound" || !label->isVisibleTo(screen.view))
                continue;
            QVERIFY2(!label->text().contains(QChar(0x2026)), qPrintable(label->text()));
            // The title may be in any of the matching labels, so the result is accumulated.
            // replace() edits in place, hence the copy: "Подключаюсь…" is looked for as
            // "Подключаюсь...".
            titleShown |= label->text() == QString(title).replace(QChar(0x2026), QStringLiteral("..."));
        }
        QVERIFY(titleShown);
        QCOMPARE(screen.view->parts().power->state().on, on);
        QCOMPARE(screen.view->parts().power->state().pending, pending);
        // The two speed blocks exclude each other and follow on, not pending: "recovering" shows
        // the panel, "searching" the test.
        QCOMPARE(screen.view->parts().speed->isShown(), on);
        QCOMPARE(screen.view->parts().speedTest->isShown(), !on);
    }

    // The blocks that are out as the screen opens are not built (nor their fonts loaded):
    // each is made as it first comes in, and then takes its place in the column.
    void blocksOutAtStartAreBuiltAsTheyCome_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("off: no speed panel") << false;
        QTest::newRow("on: no speed test") << true;
    }
    void blocksOutAtStartAreBuiltAsTheyCome()
    {
        QFETCH(bool, on);
        // Set before the screen exists, since what gets built depends on the phase it opens in.
        Phases::apply(*m_model, on ? QStringLiteral("on") : QStringLiteral("off"));
        Screen screen(*m_model);
        HomeView* view = screen.view;
        screen.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
        QCOMPARE(bool(view->findChild<SpeedPanel*>()), on);
        QCOMPARE(bool(view->findChild<SpeedButton*>()), !on);
        QVERIFY(!view->findChild<CrashBanner*>());
        // The slot itself exists from the start; only its content is missing.
        QVERIFY(!view->parts().crash->content());

        Phases::apply(*m_model, on ? QStringLiteral("off") : QStringLiteral("on"));
        // The block that was absent at the start: opened "on", the screen has just gone "off" and
        // the speed test comes in; opened "off", the speed panel does.
        RevealSlot* came = on ? view->parts().speedTest : view->parts().speed;
        QVERIFY(came->isShown());
        QVERIFY(came->content());
        QTRY_VERIFY(came->content()->isVisible());
        // The slot may still be growing, so wait until it reaches the full height its width calls
        // for; the geometry below is only meaningful then.
        QTRY_COMPARE(came->height(), came->heightForWidth(came->width()));
        // Rules out a match of two zero heights above.
        QVERIFY(came->height() > 0);
        // The content's rectangle in the slot's own coordinates, to check that it lies wholly
        // inside and, below, fills the width.
        const QRect placed(came->content()->mapTo(came, QPoint()), came->content()->size());
        QVERIFY2(came->rect().contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                               .arg(placed.x())
                                                               .arg(placed.y())
                                                               .arg(placed.width())
                                                               .arg(placed.height())
                                                               .arg(came->width())
                                                               .arg(came->height())));
        QCOMPARE(placed.width(), came->width());
    }

    void statusLinesAndCards()
    {
        Screen screen(*m_model);
        HomeView* view = screen.view;
        // The line is 1 when postQuantum is reported, and 2 when pqMode comes without it.
        Phases::on(*m_model, QJsonObject{{"postQuantum", true}, {"pqMode", true}});
        QCOMPARE(view->pqLine(), 1);
        Phases::on(*m_model, QJsonObject{{"pqMode", true}});
        QCOMPARE(view->pqLine(), 2);
        // Reasserting: no post-quantum line, but the special-mode card shows.
        Phases::on(*m_model, QJsonObject{{"state", "recovering"}, {"pqMode", true}, {"whitelist", true}});
        QCOMPARE(view->pqLine(), 0);
        QVERIFY(view->parts().special->isShown());
        Phases::off(*m_model);
        // The whitelist flag is still set, yet the special card must go: it needs the connection
        // as well as the flag. The crash banner does show while off.
        m_model->storeStatus(TestModel::report(QJsonObject{{"whitelist", true}, {"crashed", true}}));
        QVERIFY(!view->parts().special->isShown());
        QVERIFY(view->parts().crash->isShown());

        m_model->setMessage(QStringLiteral("Не удалось подключиться"));
        QVERIFY(view->parts().message->isShown());
        QVERIFY(view->parts().findSlot->isShown());
        // Both messages show, but only the connection failure brings the find slot with it.
        m_model->setMessage(QStringLiteral("Нет подписки"));
        QVERIFY(view->parts().message->isShown());
        QVERIFY(!view->parts().findSlot->isShown());
        QCOMPARE(view->messageText(), QStringLiteral("Нет подписки"));
        m_model->setMessage(std::nullopt);
        QVERIFY(!view->parts().message->isShown());
    }

    void switchStyleComesFromPreferences()
    {
        m_fixture->defaults.store().set(QStringLiteral("switchStyle"), "vault");
        Screen screen(*m_model);
        QCOMPARE(int(screen.view->parts().power->style()), int(SwitchStyle::vault));
        // Changed under a live screen: the same control has to pick up the new value, and an
        // unknown name falls back to classic.
        m_fixture->defaults.store().set(QStringLiteral("switchStyle"), "nonsense");
        QCOMPARE(int(screen.view->parts().power->style()), int(SwitchStyle::classic));
    }

    // While nothing changes the screen costs no frames; while pending, the one frame clock runs.
    void idleScreenDoesNotRepaint_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("off") << "off";
        QTest::newRow("on") << "on";
    }
    void idleScreenDoesNotRepaint()
    {
        QFETCH(QString, phase);
        QuibFrameClock::shared().setInstant(false);
        Phases::off(*m_model);
        Screen screen(*m_model);
        screen.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
        // Applied once the screen is up, so the change from off to on plays out on a visible
        // window before rest is expected.
        if (phase == u"on")
            Phases::on(*m_model, QJsonObject{{"pingMs", 40}});
        expectIdle(screen.host);
        QVERIFY(!QuibFrameClock::shared().running());
    }

    void pendingRunsTheFrameClock()
    {
        QuibFrameClock::shared().setInstant(false);
        Phases::off(*m_model);
        Screen screen(*m_model);
        screen.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
        Phases::searching(*m_model);
        // Read after the phase change, so only ticks made while pending count; the wait below
        // needs at least six of them.
        const quint64 before = QuibFrameClock::shared().tickCount();
        QVERIFY(QuibFrameClock::shared().running());
        // Ticks come at display rate; a loaded machine (the sanitizer pass) needs longer.
        QTRY_VERIFY_WITH_TIMEOUT(QuibFrameClock::shared().tickCount() > before + 5, 5000);
        QVERIFY(QuibFrameClock::shared().running());
        Phases::off(*m_model);
        // Waited for, not checked at once, because the clock may run on until the closing motion
        // is done.
        QTRY_VERIFY_WITH_TIMEOUT(!QuibFrameClock::shared().running(), 10000);
    }

    // The blocks that show only in some states, in one picture per palette and state.
    void rendersTheOccasionalBlocks()
    {
        const QList<const QuibPalette*> palettes{&QuibPalette::brandPalette(), &QuibPalette::night(),
                                                 &QuibPalette::day()};
        for (const QuibPalette* pal : palettes) {
            QuibTheme::shared().setPalette(*pal);
            // Each picture gets a fresh model, so no state leaks from one to the next.
            auto down = m_fixture->make();
            down->selectQuietly(QStringLiteral("country:FR"));
            Phases::off(*down);
            down->setProfiles({profileNamed("🇩🇪 Берлин"), profileNamed("🇫🇷 Париж"),
                               profileNamed("🇳🇱 Амстердам"), profileNamed("🇫🇮 Хельсинки")});
            // Keyed by the same names as the profiles above. The rows cover three different delays
            // and one failure, which has a reason but no delay.
            down->setProbe({{"🇩🇪 Берлин", probeResult(48)},
                            {"🇫🇷 Париж", probeResult(95)},
                            {"🇳🇱 Амстердам", probeResult(230)},
                            {"🇫🇮 Хельсинки", probeResult(std::nullopt, QStringLiteral("timeout"))}});
            down->storeStatus(TestModel::report(QJsonObject{{"crashed", true}}));
            down->setMessage(QStringLiteral("Не удалось подключиться"));
            Screen offScreen(*down);
            // Taller than the usual 960, as the crash banner, message and find slot all add to the
            // column.
            offScreen.host.resize(440, 1100);
            offScreen.host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&offScreen.host));
            savePng(offScreen.host, QStringLiteral("home-%1-off-details").arg(pal->id));

            auto special = m_fixture->make();
            // The state given here turns the "on" report into a recovering one. Usage is 930000000
            // of 1000000000, so 93% of the limit.
            Phases::on(*special, QJsonObject{{"state", "recovering"},
                                             {"whitelist", true},
                                             {"special", QJsonObject{{"usedBytes", 930000000},
                                                                     {"limitBytes", 1000000000},
                                                                     {"resetsAt", "2026-05-05T00:00:00Z"}}}});
            Screen onScreen(*special);
            onScreen.host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&onScreen.host));
            QVERIFY(onScreen.view->parts().special->isShown());
            savePng(onScreen.host, QStringLiteral("home-%1-special").arg(pal->id));

            auto pq = m_fixture->make();
            Phases::connecting(*pq);
            pq->feed(QJsonObject{{"state", "connecting"}, {"pqMode", true}, {"pqFails", 5}});
            Screen pqScreen(*pq);
            pqScreen.host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pqScreen.host));
            savePng(pqScreen.host, QStringLiteral("home-%1-pq-card").arg(pal->id));
        }
    }

    void rendersEveryPhaseInEveryPalette()
    {
        const QList<const QuibPalette*> palettes{&QuibPalette::brandPalette(), &QuibPalette::night(),
                                                 &QuibPalette::day()};
        for (const QuibPalette* pal : palettes) {
            QuibTheme::shared().setPalette(*pal);
            // Three palettes by five phases give fifteen pictures; "recovering" is not among them.
            for (const QString phase : {"off", "searching", "connecting", "on", "stopping"}) {
                auto model = m_fixture->make();
                Phases::apply(*model, phase);
                if (phase == u"on") {
                    // Reports "on" a second time with the extra fields, so this picture has a ping
                    // and the flags filled in.
                    Phases::on(*model,
                               QJsonObject{{"pingMs", 42}, {"killSwitch", true}, {"postQuantum", true}});
                    model->setDownRate(1.5 * 1024 * 1024);
                    model->setUpRate(220 * 1024);
                    QList<double> history;
                    // Thirty samples of a wave on a rising line: 400000 at i = 0, a low near
                    // 380000 at i = 14 and a high near 1177000 at i = 24. The values never reach
                    // zero.
                    for (int i = 0; i < 30; ++i)
                        history << 400000 + 300000 * std::sin(i / 3.0) + 20000 * i;
                    model->setDownHistory(history);
                }
                // Built only after the model is filled, so the picture shows how the screen opens
                // in that state.
                Screen screen(*model);
                screen.host.show();
                QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
                runPostedWork();
                const QString path = savePng(screen.host, QStringLiteral("home-%1-%2").arg(pal->id, phase));
                QVERIFY(QFile::exists(path));
            }
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the meta-object code would be missing at link time.
QUIB_TEST_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"
