// The connections screen, the site journal and split tunnelling against the fake
// service: polls paced by a hand-woken sleeper, held replies, and renders of each.

#include "common/fixtures.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "design/controls/quibbarbutton.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "model/testmodel.h"
#include "platform/accessibility.h"
#include "platform/haptics.h"
#include "screen/quibscreen.h"
#include "screen/screenparts.h"
#include "traffic/activeconnections.h"
#include "traffic/connectionsmodel.h"
#include "traffic/connectionsview.h"
#include "traffic/journalgroup.h"
#include "traffic/journalmodel.h"
#include "traffic/journaltoast.h"
#include "traffic/sitejournal.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitmodel.h"
#include "traffic/splittunnel.h"
#include "traffic/splitview.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {
using Reply = FakeService::Reply;

// Two connections that differ where the screen has a choice to make. The first has a host and the
// route "direct"; the second has an empty host and an empty route, so its title falls back to the
// address and its route reads as the tunnel. The second is also the only one with "down":0, which
// the pacing test relies on when it changes the counter by replacing text.
const QByteArray twoConnections = R"({"connections":[
  {"network":"tcp","host":"api.example.com","addr":"93.184.216.34","port":443,"route":"direct","up":5300,"down":1048576},
  {"network":"udp","host":"","addr":"203.0.113.5","port":443,"route":"","up":1200,"down":0}]})";

// Four visits that make three groups. Mail.Example.com and shop.example.com fall under
// example.com, the nameless visit stands alone, and news.bbc.co.uk goes under bbc.co.uk, not
// co.uk. The odd values are there to be read: a host in mixed case, a time with half a second, a
// missing "first", and a nameless visit with neither "last" nor "network".
const QByteArray journal = R"({"visits":[
  {"host":"Mail.Example.com","addr":"93.184.216.34","port":443,"network":"tcp","route":"direct",
   "first":"2025-01-02T03:00:00Z","last":"2025-01-02T03:04:05Z","count":21,"up":1000,"down":536},
  {"host":"shop.example.com","addr":"93.184.216.35","port":443,"network":"udp","route":"ai",
   "last":"2025-01-02T03:10:00.5Z","count":2,"up":10,"down":20},
  {"host":"","addr":"203.0.113.9","port":53,"route":"","count":1,"up":64,"down":128},
  {"host":"news.bbc.co.uk","addr":"151.101.0.81","port":443,"route":"","last":"2025-01-02T02:00:00Z","count":4,
   "up":2048,"down":409600}]})";

// The journal's groups as shown, in order.
QStringList sitesShown(const SiteJournalView* view)
{
    // Rows of groups and rows of visits share one list in the model, so the visits of an open
    // group are skipped here. The result is the same whether a group is open or closed.
    QStringList out;
    for (const JournalRow& r : view->journal().model().rows())
        if (r.kind == JournalRow::Kind::site)
            out << r.site;
    return out;
}

// What a screen shows, read from its parts: a hidden part reads as absent.
bool isShown(const QWidget* view, const QWidget* part)
{
    // isVisibleTo asks whether the part would be visible if the view were, so a hidden parent in
    // between counts as hidden while the state of the window itself does not matter.
    return part->isVisibleTo(view);
}

// A hidden line and a shown line without text both read as an empty string. A comparison with
// QString() therefore says that the user sees no words there, not which of the two is the cause.
QString shownText(const QWidget* view, const QuibTextLabel* line)
{
    return isShown(view, line) ? line->text() : QString();
}

// The entries of one of the split lists as shown, in order.
QStringList shownEntries(const SplitView* view, bool service)
{
    // The box is checked before the model is read: entries the model holds while their box is
    // hidden are not on screen, and read as an empty list.
    const SplitView::Parts& ui = view->parts();
    if (!isShown(view, service ? ui.serviceBox : ui.ownBox))
        return {};
    return (service ? view->tunnel().service() : view->tunnel().own()).texts();
}

// How long a wait on a reply or the end of an animation may last: a loaded machine
// running the sanitizer build can take longer than QTRY's 5 s.
constexpr int slowWaitMs = 60000;

// A click on a row of a painted list, where it is on screen.
void clickRow(QuibList* list, int row)
{
    // A failed check in here returns from this helper only, and the calling test runs on with the
    // failure recorded.
    QVERIFY(row >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(!list->animating(), slowWaitMs); // a group opening or closing has settled
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
}

// The reference points into the model, whose rows change with polls, clicks and searches. The
// tests call this again after each step instead of keeping the result.
const JournalRow& journalRow(const SiteJournalView* view, int row)
{
    return view->journal().model().row(row);
}

} // namespace

// Drives three screens through their real models, with the fake service at one end and the widgets
// at the other. A test sets the replies first, because a screen starts reading once it is shown,
// then builds the view, gives a polling one the hand-woken sleeper, and shows it. From there a
// poll happens when the test wakes the sleeper or brings the screen back, and a held reply arrives
// when the test releases it. Checks on replies wait with QTRY macros, since requests are answered
// through the event loop.
class TestTrafficScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_f;
    // Made by the fixture in m_f, so it has to go before the fixture does. Declaring it second
    // gives that order on destruction, and cleanup() keeps to it explicitly.
    std::unique_ptr<OpenModel> m_model;

    // Valid between init() and cleanup() only, as both accessors reach through the fixture of the
    // current test.
    FakeService& fake() { return m_f->fake(); }
    Core& core() { return *m_f->service.core; }
    // Sets the VPN state directly on the model, so a test can move the tunnel up or down without
    // any reply from the service.
    void tunnel(VpnStatus state) { m_model->setVpn(state); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each row of its data, so request
    // counts, queued replies and pending waits do not carry over.
    void init()
    {
        m_f = std::make_unique<ModelFixture>();
        m_model = m_f->make<OpenModel>();
        // The clipboard belongs to the whole process and would otherwise still hold what an
        // earlier test copied.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The model goes first because it was made from the fixture.
        m_model.reset();
        m_f.reset();
    }

    // ---- connections ----------------------------------------------------

    void connectionsTunnelDownStillShowsRows()
    {
        // With the tunnel down the header says so, but the list the service reports is still shown
        // beneath it.
        tunnel(VpnStatus::disconnected);
        fake().on(Endpoints::connections, Reply::json(twoConnections));
        auto* view = new ConnectionsView(*m_model, core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        // The list has no value until the first good answer, which tells "not answered yet" apart
        // from "answered with no connections". Waiting for it makes the checks below about the
        // answer.
        QTRY_VERIFY(view->connections().model().list().has_value());
        QCOMPARE(shownText(view, view->parts().header), ActiveConnections::tunnelOffText);
        QVERIFY(isShown(view, view->parts().rows));
        QCOMPARE(view->parts().rows->count(), 2);
        // The second connection has an empty host, so its title is its address.
        QCOMPARE(ConnectionsModel::title(view->connections().model().at(1)), QStringLiteral("203.0.113.5"));
        // The header follows the tunnel without a poll.
        tunnel(VpnStatus::connected);
        // Compared without waiting: the header is rebuilt in the call that changes the state, from
        // the list already held.
        QCOMPARE(shownText(view, view->parts().header), QStringLiteral("Соединений: 2"));
        shown.save(QStringLiteral("traffic-connections"));
        checkLaidOut(view->parts().frame->column()->parentWidget());
        // The first request already has to carry the token in its header.
        QCOMPARE(fake().requests(Endpoints::connections).first().header("x-quib-token"),
                 ServiceFixture::token);
    }

    void connectionsFailures()
    {
        // Walks one screen through the order in which its messages give way to each other: the
        // tunnel being off hides a failure, and a list once received hides it too.
        tunnel(VpnStatus::disconnected);
        // This is the standing reply, given whenever nothing is queued. The queued replies below
        // are each used once, after which polls fail again.
        fake().on(Endpoints::connections, Reply::json(R"({"error":"down"})", 500));
        auto* view = new ConnectionsView(*m_model, core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->connections().model().failed());
        // Tunnel down: only the tunnel-off header.
        QVERIFY(!isShown(view, view->parts().failure));
        // The model has failed, yet the tunnel being off is what the user is told.
        QCOMPARE(shownText(view, view->parts().header), ActiveConnections::tunnelOffText);
        // Tunnel up before any list: only the failure line.
        tunnel(VpnStatus::reasserting);
        // Reasserting counts as up here. The failure that was held back appears with the state
        // change alone, with no further poll.
        QVERIFY(isShown(view, view->parts().failure));
        QCOMPARE(shownText(view, view->parts().header), QString());
        QVERIFY(!isShown(view, view->parts().rows));
        shown.save(QStringLiteral("traffic-connections-failed"));

        // A list arrives, then polls fail: the rows stay, no failure line.
        fake().queue(Endpoints::connections,
                     Reply::json(R"({"connections":[{"host":"a.example","port":1}]})"));
        // Ends the wait between polls, so the next request goes out now and takes the queued list.
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(!view->connections().model().failed());
        QCOMPARE(shownText(view, view->parts().header), QStringLiteral("Соединений: 1"));
        // Nothing is queued any more, so this poll gets the standing 500.
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(view->connections().model().failed());
        QVERIFY(!isShown(view, view->parts().failure));
        // The failed poll left the last good list in place. Clearing it on failure would empty the
        // screen each time the service hiccups.
        QCOMPARE(view->parts().rows->count(), 1);
        QVERIFY(isShown(view, view->parts().rows));

        // An empty list and a reply with a wrongly typed field.
        fake().queue(Endpoints::connections, Reply::json("{}"));
        // An object without "connections" is a good answer with no entries, so the header reads as
        // none instead of the poll counting as failed.
        m_f->sleeper.wakeAll();
        QTRY_COMPARE(shownText(view, view->parts().header), ActiveConnections::noneText);
        QVERIFY(!isShown(view, view->parts().rows));
        fake().queue(Endpoints::connections, Reply::json(R"({"connections":[{"port":"443"}]})"));
        m_f->sleeper.wakeAll();
        // The port comes as the string "443" where a number is expected, and the whole reply is
        // refused.
        QTRY_VERIFY(view->connections().model().failed());
        // The list is still the empty one from the poll before. A size of 1 would mean that the
        // refused reply had been applied in part.
        QCOMPARE(view->connections().model().list()->size(), 0);
    }

    // Polls wait 2 s after each answer, leave unchanged rows alone, and stop with the screen.
    void connectionsPollPacing()
    {
        // Counts requests, waits and row updates together, to show that a poll costs the screen
        // nothing when nothing has changed.
        tunnel(VpnStatus::connected);
        fake().on(Endpoints::connections, Reply::json(twoConnections));
        auto* view = new ConnectionsView(*m_model, core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        // A pending wait means that the first answer has been handled, since the wait starts after
        // it. The counts below are then settled.
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        QCOMPARE(m_f->sleeper.asked.last(), std::chrono::milliseconds(2000));
        QCOMPARE(fake().count(Endpoints::connections), 1);
        // rowUpdates() is a running total. The two rows put in by the first answer make it 2, and
        // later checks compare against this figure.
        const int painted = view->connections().model().rowUpdates();
        QCOMPARE(painted, 2);
        m_f->sleeper.wakeAll();
        // Waking takes the old wait away, so one pending wait again means that a second poll has
        // gone out, been answered and been dealt with.
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        QCOMPARE(fake().count(Endpoints::connections), 2);
        QCOMPARE(view->connections().model().rowUpdates(), painted); // same reply: no row touched

        // One connection's counters move: only its row is repainted.
        QByteArray moved = twoConnections;
        // Matches the second connection only, as the first one's "down":1048576 does not begin
        // with a 0. That leaves exactly one row different from the reply before.
        moved.replace("\"down\":0", "\"down\":4096");
        fake().on(Endpoints::connections, Reply::json(moved));
        m_f->sleeper.wakeAll();
        // The total goes from 2 to 3: the changed row counts once and the other not at all.
        QTRY_COMPARE(view->connections().model().rowUpdates(), painted + 1);

        // Hiding the frame has to stop the polling of the view inside it.
        shown.frame->hide();
        QVERIFY(!view->connections().polling());
        // Taken while hidden, so that the request made on return can be told from the earlier
        // ones.
        const int before = fake().count(Endpoints::connections);
        m_f->sleeper.wakeAll();
        // The wait that was pending when the screen went away is woken and starts nothing: a loop
        // still alive would have gone on to poll.
        QVERIFY(m_f->sleeper.pending.isEmpty());
        // Back on screen: one new poll at once, and only one.
        shown.frame->show();
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        // Exactly one more. If the loop from before the hide had come back to life beside the new
        // one, there would be two requests and two waits.
        QCOMPARE(fake().count(Endpoints::connections), before + 1);
    }

    // ---- site journal ---------------------------------------------------

    void journalBeforeAndAfterFirstAnswer()
    {
        // The queued reply is used before the standing one, so the first poll hangs until it is
        // released and later polls get the same journal at once.
        fake().queue(Endpoints::history, Reply::held(Reply::json(journal)));
        fake().on(Endpoints::history, Reply::json(journal));
        auto* view = new SiteJournalView(core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        // The request has now reached the service and is being held, so the screen is really
        // waiting and not merely yet to ask.
        QTRY_COMPARE_WITH_TIMEOUT(fake().heldCount(), 1, slowWaitMs);
        QVERIFY(isShown(view, view->parts().spinner));
        QVERIFY(!isShown(view, view->parts().failure));
        // With no answer yet there is nothing to copy or clear, so both buttons stay off, just as
        // they do for an empty journal.
        QVERIFY(!view->parts().copyAll->isEnabled());
        QVERIFY(!view->parts().clear->isEnabled());
        shown.save(QStringLiteral("traffic-journal-waiting"));

        // Still held after the render, so the saved picture is of the waiting state.
        QCOMPARE(fake().heldCount(), 1);
        fake().release();
        QTRY_VERIFY_WITH_TIMEOUT(view->journal().model().visits().has_value(), slowWaitMs);
        QVERIFY(!isShown(view, view->parts().spinner));
        QVERIFY(view->parts().copyAll->isEnabled());
        QCOMPARE(sitesShown(view), QStringList({"example.com", "bbc.co.uk", "Без имени"}));
        // Summed over both visits of example.com: 21 + 2 = 23 connections, and 1000 + 536 + 10 +
        // 20 = 1566 bytes, which is 1,5 КБ at 1024 to the unit. The routes "direct" and "ai"
        // differ, so they read as mixed, and the two addresses are counted. The space before the
        // unit is a no-break one.
        QCOMPARE(view->journal().model().summary(journalRow(view, 0)).text(),
                 QStringLiteral("23 соединения · 1,5") + QChar(0xA0) +
                     QStringLiteral("КБ · Разные · 2 адреса"));
        QVERIFY(!journalRow(view, 0).expanded);
        QCOMPARE(view->parts().rows->count(), 3);

        // Opening a group lists its visits newest first.
        clickRow(view->parts().rows, 0);
        QVERIFY(journalRow(view, 0).expanded);
        // Row 0 is the group itself and its visits start at row 1. The shop visit of 03:10 comes
        // before the mail visit of 03:04:05, although the reply lists them the other way round.
        QCOMPARE(journalRow(view, 1).visit.host, QStringLiteral("shop.example.com"));
        QVERIFY(JournalModel::visitDetail(journalRow(view, 1).visit)
                    .contains(QStringLiteral(" · UDP · Нейросети · 2 · ")));
        // Three groups and the two visits of the open one.
        QCOMPARE(view->parts().rows->count(), 5);
        QCOMPARE(view->parts().rows->rowText(0), QStringLiteral("example.com"));
        QCoreApplication::processEvents();
        checkLaidOut(view->parts().rows->parentWidget());
        shown.save(QStringLiteral("traffic-journal"));

        // The same reply again leaves every row as it was, and nothing on screen repaints
        // (once the group has finished opening, and the repaint of its last frame is done).
        QTRY_COMPARE_WITH_TIMEOUT(wakeSource(view), QString(), slowWaitMs);
        runPostedWork();
        // The total, the signal spy and the paint counter are all set up before the poll is woken,
        // so they cover just that poll.
        const int updates = view->journal().model().rowUpdates();
        QSignalSpy changed(&view->journal(), &SiteJournal::changed);
        PaintCounter paints(view);
        m_f->sleeper.wakeAll();
        // The count alone only shows that the request was made. The pending wait on the next line
        // shows that its answer has been handled, and only then does "nothing changed" mean
        // anything.
        QTRY_COMPARE_WITH_TIMEOUT(fake().count(Endpoints::history), 2, slowWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_f->sleeper.pending.size(), 1, slowWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(view->journal().model().rowUpdates(), updates);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(paints.count, 0);
    }

    // A screen reader reads each connection and each group by what it is, its figures in the
    // description; the row it holds stays that row's element through a poll that adds
    // connections, and is not renamed by one that moves its figures; a group says whether it
    // is open, is heard to open, and keeps its element as it opens.
    void rowsReadToAScreenReader()
    {
        // Events are copied out as they come, because the event object does not outlive the
        // callback. For a state change the second value holds the flags that changed, not their
        // new values; for other events it is left at its default.
        QList<std::pair<QAccessible::Event, QAccessible::State>> heard;
        Accessibility::observe([&heard](const QAccessibleEvent& event) {
            heard.append(
                {event.type(), event.type() == QAccessible::StateChanged
                                   ? static_cast<const QAccessibleStateChangeEvent&>(event).changedStates()
                                   : QAccessible::State()});
        });
        // The observer refers to the local list above, so it must be removed before that list
        // goes. The guard is declared after the list and runs first, also when a failed check
        // returns early.
        const auto stop = qScopeGuard([] { Accessibility::observe({}); });
        // Counts over everything heard so far. A caller either compares two readings or clears the
        // list first.
        const auto renamed = [&heard] {
            return std::count_if(heard.begin(), heard.end(),
                                 [](const auto& h) { return h.first == QAccessible::NameChanged; });
        };
        tunnel(VpnStatus::connected);
        const QJsonArray two =
            QJsonDocument::fromJson(twoConnections).object().value("connections").toArray();
        // A copy, so appending the third connection leaves the two-connection reply as it is.
        QJsonArray three = two;
        three.append(QJsonObject{{"network", "tcp"},
                                 {"host", "new.example.org"},
                                 {"addr", "198.51.100.9"},
                                 {"port", 443},
                                 {"route", "ai"},
                                 {"up", 1},
                                 {"down", 2}});
        fake().queue(Endpoints::connections,
                     Reply::json(QJsonDocument(QJsonObject{{"connections", two}}).toJson()));
        fake().queue(Endpoints::connections,
                     Reply::json(QJsonDocument(QJsonObject{{"connections", three}}).toJson()));
        // Then the same connections with more bytes through each.
        QJsonArray busier;
        for (const QJsonValue& c : std::as_const(three)) {
            QJsonObject o = c.toObject();
            // insert() replaces the value under an existing key. The second connection's "up" goes
            // from 1200 to 6200 while its host and address stay, so its description changes and
            // its name does not.
            o.insert("up", o.value("up").toInteger() + 5000);
            busier.append(o);
        }
        fake().on(Endpoints::connections,
                  Reply::json(QJsonDocument(QJsonObject{{"connections", busier}}).toJson()));
        auto* view = new ConnectionsView(*m_model, core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        QuibList* list = view->parts().rows;
        QTRY_COMPARE(list->count(), 2);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list);
        // Held across the polls below. The later checks compare this very pointer, because a
        // screen reader keeps the element it was given and would lose its place if the list handed
        // out another for the same row.
        QAccessibleInterface* second = reader->child(1);
        QCOMPARE(second->role(), QAccessible::ListItem);
        QCOMPARE(second->text(QAccessible::Name), QStringLiteral("203.0.113.5"));
        // The 1200 bytes up are read as 1,2 КБ (1200 / 1024 = 1.17), zero down is still read as a
        // figure, and the empty route is read as going through the tunnel.
        QCOMPARE(second->text(QAccessible::Description),
                 QStringLiteral(":443 · UDP · ↑ 1,2\u00A0КБ ↓ 0\u00A0Б, Через туннель"));
        QVERIFY(second->state().focusable);
        QVERIFY(
            second->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
        // Moves the list's own current row, as the next line shows. The row is therefore selected
        // when the next poll inserts another.
        second->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(list->currentRow(), 1);

        // A poll that adds a connection leaves the element held as it was.
        m_f->sleeper.wakeAll();
        QTRY_COMPARE(list->count(), 3);
        // The same element, at the same index, with the same name and still selected: the new
        // connection was added to the list and did not rebuild it.
        QCOMPARE(reader->child(1), second);
        QCOMPARE(reader->indexOfChild(second), 1);
        QCOMPARE(second->text(QAccessible::Name), QStringLiteral("203.0.113.5"));
        QVERIFY(second->state().selected);
        QCOMPARE(reader->child(2)->text(QAccessible::Name), QStringLiteral("new.example.org"));
        // A poll that moves only the figures: the held row reads them anew, renamed it is not.
        const QString figures = second->text(QAccessible::Description);
        // Names may have been announced before this, for instance while the rows were built, so
        // the check is on the difference.
        const qsizetype before = renamed();
        m_f->sleeper.wakeAll();
        // Reading the element again is enough to get the new figures, and the wait ends once the
        // poll has changed them.
        QTRY_VERIFY(second->text(QAccessible::Description) != figures);
        // A name change would make a reader speak the row again on each poll, although only its
        // byte counts move.
        QCOMPARE(renamed(), before);

        fake().on(Endpoints::history, Reply::json(journal));
        auto* journalView = new SiteJournalView(core());
        journalView->setSleeper(m_f->sleeper.sleeper());
        ShownScreen journalShown(journalView, *m_model);
        QTRY_VERIFY(journalView->journal().model().visits().has_value());
        QAccessibleInterface* groups = QAccessible::queryAccessibleInterface(journalView->parts().rows);
        QAccessibleInterface* group = groups->child(0);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("example.com"));
        QCOMPARE(group->text(QAccessible::Description),
                 journalView->journal().model().summary(journalRow(journalView, 0)).text());
        // A closed group says both that it can be opened and that it is closed. A plain row would
        // say neither.
        QVERIFY(group->state().expandable && group->state().collapsed && !group->state().expanded);
        QAccessibleInterface* next = groups->child(1);
        QVERIFY(next->state().expandable);
        // Focus moves before the list of events is cleared, so what is heard afterwards comes from
        // the press alone.
        group->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        heard.clear();
        group->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(group->state().expanded);
        // The flag in the event says that "expanded" changed, and the check before it says that
        // the new value is true. Together they show that the opening was announced.
        QVERIFY(std::any_of(heard.begin(), heard.end(), [](const auto& h) {
            return h.first == QAccessible::StateChanged && h.second.expanded;
        }));
        // Counted since the clear above: opening a group changes its state and must not rename it.
        QCOMPARE(renamed(), 0);
        QVERIFY(!group->state().collapsed);
        QCOMPARE(groups->child(0), group);
        // The next group moved down past the two visits, and is still the element held.
        QCOMPARE(groups->child(3), next);
        QCOMPARE(next->text(QAccessible::Name), QStringLiteral("bbc.co.uk"));
        // Its visits follow it, read by their line, and are no groups.
        QAccessibleInterface* visit = groups->child(1);
        QCOMPARE(visit->text(QAccessible::Name), QStringLiteral("shop.example.com"));
        QCOMPARE(visit->text(QAccessible::Description),
                 JournalModel::visitDetail(journalRow(journalView, 1).visit));
        QVERIFY(!visit->state().expandable);
        // A visit offers copying as a named action, so it can be done without a tap.
        QVERIFY(visit->actionInterface()->actionNames().contains(QuibList::copyAction));
    }

    void journalFailureAndEmpty()
    {
        // This body is not JSON, so the first poll fails before the screen has had any list.
        fake().queue(Endpoints::history, Reply::json("garbage"));
        // A null "visits" is a good answer that reads as an empty journal, which lets the second
        // poll replace the failure line with the empty one.
        fake().on(Endpoints::history, Reply::json(R"({"visits":null})"));
        auto* view = new SiteJournalView(core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->journal().model().failed());
        QVERIFY(isShown(view, view->parts().failure));
        QVERIFY(!isShown(view, view->parts().spinner));
        // After a failure it is not known whether the journal is empty, so the empty text must not
        // appear next to the failure.
        QCOMPARE(shownText(view, view->parts().empty), QString());
        m_f->sleeper.wakeAll();
        QTRY_COMPARE(shownText(view, view->parts().empty), SiteJournal::emptyText);
        QVERIFY(!isShown(view, view->parts().failure));
        QVERIFY(!view->parts().copyAll->isEnabled());
        QVERIFY(!view->parts().clear->isEnabled());
        shown.save(QStringLiteral("traffic-journal-empty"));
    }

    void journalSearchAndCopy()
    {
        fake().on(Endpoints::history, Reply::json(journal));
        auto* view = new SiteJournalView(core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->journal().model().visits().has_value());
        // Opens one group before the search, so the check after the search can tell "as it was"
        // from "all closed" and "all open".
        clickRow(view->parts().rows, view->journal().siteRow("bbc.co.uk"));

        // A query opens every group it keeps; emptying it brings back exactly the open ones.
        QTest::keyClicks(view->parts().search, QStringLiteral(" EXAMPLE "));
        QCOMPARE(sitesShown(view), QStringList{"example.com"});
        QVERIFY(journalRow(view, 0).expanded);
        // The one group kept and its two visits, opened by the query though the user had not
        // opened it.
        QCOMPARE(view->parts().rows->count(), 3);
        view->parts().search->clear();
        QCOMPARE(sitesShown(view), QStringList({"example.com", "bbc.co.uk", "Без имени"}));
        QVERIFY(journalRow(view, view->journal().siteRow("bbc.co.uk")).expanded);
        QVERIFY(!journalRow(view, view->journal().siteRow("example.com")).expanded);
        // Three groups and the one visit of bbc.co.uk. The example.com group that the query opened
        // is closed again.
        QCOMPARE(view->parts().rows->count(), 4);

        // The search matches nothing, which gives a text of its own: the journal is not empty, it
        // just has no such site.
        QTest::keyClicks(view->parts().search, QStringLiteral("nothing-like-this"));
        QCOMPARE(shownText(view, view->parts().empty), SiteJournal::notFoundText);
        QVERIFY(view->parts().copyAll->isEnabled());
        // Copying takes the whole journal whatever the search shows, so four lines are expected
        // while the list on screen is empty.
        QTest::mouseClick(view->parts().copyAll, Qt::LeftButton);
        const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(lines.size(), 4);
        // The time in field 0 is left out here and compared below. The mail visit comes first
        // although the shop visit is newer, and its host is in lower case. Its 1000 + 536 bytes
        // are exactly 1,5 КБ.
        QCOMPARE(lines.at(0).section(u'\t', 1),
                 QStringLiteral("mail.example.com\t93.184.216.34:443\tНапрямую\t21\t1,5") + QChar(0xA0) +
                     QStringLiteral("КБ"));
        // The service sends UTC and the copied line has local time, so the expected text is
        // converted too and the test holds in any time zone.
        QCOMPARE(lines.at(0).section(u'\t', 0, 0), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                                       .toLocalTime()
                                                       .toString("yyyy-MM-dd HH:mm:ss"));
        // The line starts with a tab because the visit has no "last", and the missing host becomes
        // a dash. The columns keep their places, so a pasted table stays aligned.
        QVERIFY(lines.at(2).startsWith(QStringLiteral("\t—\t203.0.113.9:53\tТуннель\t1\t")));
        QCOMPARE(view->parts().toast->text(), std::optional<QString>(SiteJournalView::copiedText));
        // Brings the groups back, as the next step needs a row for example.com.
        view->parts().search->clear();

        // "Копировать" on a group copies its visits as the journal's lines, newest first.
        QGuiApplication::clipboard()->clear();
        view->parts().rows->trigger(view->journal().siteRow("example.com"), QuibList::copyAction);
        const QStringList group = QGuiApplication::clipboard()->text().split(u'\n');
        QCOMPARE(group.size(), 2);
        QCOMPARE(group.at(0).section(u'\t', 1, 2), QStringLiteral("shop.example.com\t93.184.216.35:443"));
        QCOMPARE(group.at(1).section(u'\t', 1, 2), QStringLiteral("mail.example.com\t93.184.216.34:443"));
        QCOMPARE(view->parts().toast->text(), std::optional<QString>(SiteJournalView::copiedText));

        // A tap on a visit copies its line and repeats it in the toast.
        Haptics::shared().clear();
        clickRow(view->parts().rows, view->journal().siteRow("example.com"));
        // Looks for the mail visit by its route instead of by a fixed place. The shop visit, being
        // newer, stands directly under the group, and its route is "ai", so the search takes one
        // step more.
        int row = view->journal().siteRow("example.com") + 1;
        while (journalRow(view, row).visit.route != "direct")
            ++row;
        clickRow(view->parts().rows, row);
        const QString line = QStringLiteral("mail.example.com 93.184.216.34:443 Напрямую");
        QCOMPARE(QGuiApplication::clipboard()->text(), line);
        QCOMPARE(view->parts().toast->text(), std::optional<QString>(QStringLiteral("Скопировано: ") + line));
        QCOMPARE(Haptics::shared().requests().size(), 1);
        // The toast comes in gradually, and the render should have it fully shown.
        QTRY_VERIFY(view->parts().toast->shownAmount() > 0.99);
        shown.save(QStringLiteral("traffic-journal-toast"));

        // The toast's own wait ends it; an older wait does not end a newer toast.
        const auto oldWaits = m_f->sleeper.pending;
        view->copy(QStringLiteral("x"), QStringLiteral("Скопировано"));
        // Waking only the earlier waits must leave the new toast up. If it did not, two copies in
        // quick succession would cut the second message short.
        for (const auto& wake : oldWaits)
            wake();
        QCOMPARE(view->parts().toast->text(), std::optional<QString>(QStringLiteral("Скопировано")));
        m_f->sleeper.wakeAll();
        QVERIFY(!view->parts().toast->text());
    }

    void journalClear_data()
    {
        // Both rows run the same checks. The list empties even when the service refuses to clear,
        // and no failure line appears.
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused, silently") << 500;
    }
    void journalClear()
    {
        QFETCH(int, status);
        fake().on(Endpoints::history, Reply::json(journal));
        fake().on(Endpoints::historyClear, Reply::json(status == 200 ? "{}" : R"({"error":"no"})", status));
        auto* view = new SiteJournalView(core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->journal().model().visits().has_value());
        // A group is opened first, to show that clearing also forgets which groups were open.
        clickRow(view->parts().rows, view->journal().siteRow("example.com"));
        QVERIFY(!view->journal().model().open().isEmpty());
        // The poll after the clear is held, so the emptied list shows first.
        fake().queue(Endpoints::history, Reply::held(Reply::json(R"({"visits":[]})")));
        QTest::mouseClick(view->parts().clear, Qt::LeftButton);
        // The sleeper is not woken here, so this request comes from the clear itself and not from
        // the usual wait running out.
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(bodyOf(fake().requests(Endpoints::historyClear).first()), QJsonObject());
        // Empty while the new journal is still held back, so the emptying cannot come from that
        // reply.
        QCOMPARE(view->journal().model().visits()->size(), 0);
        QVERIFY(view->journal().model().open().isEmpty());
        QCOMPARE(shownText(view, view->parts().empty), SiteJournal::emptyText);
        QVERIFY(!isShown(view, view->parts().failure));
        fake().release();
        // Two in all: the first poll and the one that followed the clear.
        QTRY_COMPARE(fake().count(Endpoints::history), 2);
    }

    // ---- split tunnelling ---------------------------------------------------

    void splitReadsStateAndPolicy()
    {
        fake().on(
            Endpoints::split,
            Reply::json(R"({"enabled":true,"domains":["zeta.org","example.ru"],"cidrs":["10.0.0.0/8"]})"));
        fake().on(Endpoints::policy, Reply::json(R"({"version":3,"userSet":[],"cidrs":["192.168.0.0/16"]})"));
        // This screen is given no sleeper, unlike the polling ones.
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().policy().has_value());
        QVERIFY(isShown(view, view->parts().content));
        QVERIFY(!isShown(view, view->parts().spinner));
        // The reply has one switch field, "enabled", and only the switch for it reads on.
        QVERIFY(view->parts().enable->shown());
        QVERIFY(!view->parts().list->shown());
        // The user's own entries are one list on screen, built from two in the reply: the domains
        // in the order received, then the address ranges.
        QCOMPARE(shownEntries(view, false), (QStringList{"zeta.org", "example.ru", "10.0.0.0/8"}));
        QCOMPARE(shownEntries(view, true), QStringList{"192.168.0.0/16"});
        QCoreApplication::processEvents();
        checkLaidOut(view->parts().frame->column()->parentWidget());
        shown.save(QStringLiteral("traffic-split"));
    }

    void splitAdd_data()
    {
        // "typed" is what goes into the field, "key" the list in the body it should end up in, and
        // "sent" that list as the service should receive it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("trim and lower") << " \tExample.COM  "
                                        << "domains" << QStringList{"a.ru", "example.com", "zeta.org"};
        QTest::newRow("whole address") << "HTTPS://www.Shop.Example.com:8443/cart?x=1"
                                       << "domains" << QStringList{"a.ru", "shop.example.com", "zeta.org"};
        // Adding a known entry still writes. The list goes out sorted and with the repeated
        // zeta.org taken out, but gets no new entry.
        QTest::newRow("already listed") << "zeta.org"
                                        << "domains" << QStringList{"a.ru", "zeta.org"};
        QTest::newRow("range") << "10.0.0.0/8"
                               << "cidrs" << QStringList{"10.0.0.0/8"};
        QTest::newRow("not a range") << "10.0.0.0/abc"
                                     << "domains" << QStringList{"10.0.0.0", "a.ru", "zeta.org"};
    }
    void splitAdd()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QStringList, sent);
        // The service's list comes unsorted and with a duplicate; an add sorts it.
        fake().on(Endpoints::split, Reply::json(R"({"domains":["zeta.org","a.ru","zeta.org"]})"));
        fake().on(Endpoints::policy, Reply::json("null"));
        // Answers a write with its own body, like a service that accepts the state as sent.
        fake().on(Endpoints::splitWrite, [](const FakeService::Request& r) { return Reply::json(r.body); });
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().split().has_value());
        QTest::keyClicks(view->parts().input, typed);
        QTest::keyClick(view->parts().input, Qt::Key_Return);
        // The field is emptied as soon as the entry is taken, before the write has been answered.
        QCOMPARE(view->parts().input->text(), QString());
        QTRY_COMPARE(fake().count(Endpoints::splitWrite), 1);
        const QJsonObject body = bodyOf(fake().requests(Endpoints::splitWrite).first());
        QCOMPARE(body.value(key).toVariant().toStringList(), sent);
        // The other list stays as it was: absent stays absent.
        if (key == QLatin1String("cidrs"))
            QCOMPARE(body.value("domains").toVariant().toStringList(),
                     (QStringList{"zeta.org", "a.ru", "zeta.org"}));
        else
            QVERIFY(!body.contains("cidrs"));
        // The reply said nothing about the switches, so the write does not either. Sending false
        // for them would turn an unknown setting into a chosen one.
        QVERIFY(!body.contains("enabled") && !body.contains("russiaDirect"));
    }

    void splitAddNothing()
    {
        fake().on(Endpoints::split, Reply::json("{}"));
        // The service's own list cannot be read. The screen still works with the user's list, and
        // the service list is just not shown.
        fake().on(Endpoints::policy, Reply::json(R"({"error":"x"})", 500));
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().split().has_value());
        QCOMPARE(shownText(view, view->parts().empty), SplitView::emptyText);
        QVERIFY(shownEntries(view, true).isEmpty());
        QTest::keyClicks(view->parts().input, QStringLiteral("   "));
        QTest::mouseClick(view->parts().add, Qt::LeftButton);
        QCOMPARE(view->parts().input->text(), QStringLiteral("   "));
        view->parts().input->setText(QStringLiteral("https://"));
        QTest::keyClick(view->parts().input, Qt::Key_Return);
        QCOMPARE(view->parts().input->text(), QStringLiteral("https://"));
        // No write was started by either attempt.
        QCOMPARE(view->tunnel().seq(), 0);
        shown.save(QStringLiteral("traffic-split-empty"));
    }

    // Overlapping writes: whichever order the replies come in, only the latest write's applies.
    void splitOnlyLatestReplyApplies_data()
    {
        QTest::addColumn<bool>("firstAnswersLast");
        QTest::newRow("first reply arrives last") << true;
        QTest::newRow("replies in order") << false;
    }
    void splitOnlyLatestReplyApplies()
    {
        QFETCH(bool, firstAnswersLast);
        fake().on(Endpoints::split, Reply::json(R"({"domains":[]})"));
        fake().on(Endpoints::policy, Reply::json("null"));
        // Both writes are held, so they are under way at the same time and the test picks the
        // order of their answers. The replies differ from what was sent, so the screen shows which
        // one was applied.
        fake().queue(Endpoints::splitWrite, Reply::held(Reply::json(R"({"domains":["first.reply"]})")));
        fake().queue(Endpoints::splitWrite, Reply::held(Reply::json(R"({"domains":["second.reply"]})")));
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().split().has_value());
        view->parts().input->setText(QStringLiteral("one.com"));
        // The entry is shown at once, before the answer. The second add below starts from that
        // state, which is why it holds both one.com and two.com.
        view->add(*view->tunnel().split());
        view->parts().input->setText(QStringLiteral("two.com"));
        view->add(*view->tunnel().split());
        QCOMPARE(shownEntries(view, false), (QStringList{"one.com", "two.com"}));
        QTRY_COMPARE(fake().heldCount(), 2);
        // The second write carries the first one's entry too. Dropping the first reply therefore
        // loses nothing.
        QCOMPARE(
            bodyOf(fake().requests(Endpoints::splitWrite).at(1)).value("domains").toVariant().toStringList(),
            (QStringList{"one.com", "two.com"}));
        // release() takes the place among the replies still held. In the other branch 0 is
        // released twice, because the second reply moves to place 0 once the first has gone.
        if (firstAnswersLast) {
            fake().release(1);
            QTRY_COMPARE(shownEntries(view, false), QStringList{"second.reply"});
            fake().release(0);
        } else {
            fake().release(0);
            fake().release(0);
            QTRY_COMPARE(shownEntries(view, false), QStringList{"second.reply"});
        }
        // The first write's late reply is dropped: the end state stays the second's.
        QTRY_COMPARE(view->tunnel().writesEnded(), 2);
        QCOMPARE(shownEntries(view, false), QStringList{"second.reply"});
        QCOMPARE(view->tunnel().split()->domains, std::optional<QStringList>(QStringList{"second.reply"}));
    }

    // The latest write fails: what was shown before it comes back, with the service's text.
    void splitFailedWriteRestores()
    {
        QuietLooks still; // the render shows the switches at rest
        fake().on(Endpoints::split, Reply::json(R"({"enabled":false,"domains":["keep.me"]})"));
        fake().on(Endpoints::policy, Reply::json("null"));
        // The first answer goes to the switch and the second, an error, to the add. The first is
        // released last, to show that it no longer counts even though it succeeded.
        fake().queue(Endpoints::splitWrite, Reply::held(Reply::json(R"({"domains":["ignored"]})")));
        fake().queue(Endpoints::splitWrite, Reply::held(Reply::json(R"({"error":"Сервис занят"})", 409)));
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().split().has_value());
        // Switch on, then add: the add fails and puts back the still unconfirmed switch.
        view->parts().enable->control()->click();
        // The switch takes effect in the state at once, while its write is still held. The add
        // below therefore starts from a state with the switch on.
        QVERIFY(view->tunnel().split()->enabled.value_or(false));
        view->parts().input->setText(QStringLiteral("lost.com"));
        view->add(*view->tunnel().split());
        QTRY_COMPARE(fake().heldCount(), 2);
        // Fails the add while the switch's write is still open.
        fake().release(1);
        QTRY_VERIFY(view->tunnel().error().has_value());
        QCOMPARE(*view->tunnel().error(), QStringLiteral("Сервис занят"));
        QCOMPARE(shownEntries(view, false), QStringList{"keep.me"});
        // The state put back is the one just before the add, with the switch on, and not the one
        // first read from the service, which had it off.
        QVERIFY(view->tunnel().split()->enabled.value_or(false));
        QVERIFY(view->parts().enable->shown());
        QCOMPARE(view->parts().input->text(), QString()); // a failed add loses the typed text
        // The card of the one row left takes that row's height on the next turn, not the
        // height of the two rows shown before.
        const SplitView::Parts& ui = view->parts();
        QCoreApplication::processEvents();
        QCOMPARE(ui.ownList->height(), ui.ownList->sizeHint().height());
        // The height is the row plus equal space above and below. QRect::bottom() is the last
        // pixel inside the rectangle, hence the 1: a row 40 high starting at 8 has its bottom at
        // 47, and 47 + 1 + 8 = 56.
        QCOMPARE(ui.ownList->height(), ui.ownList->rowRect(0).bottom() + 1 + ui.ownList->rowRect(0).top());
        // Each enclosing block follows a turn later; the render is of the settled screen.
        for (int turn = 0; turn < 4; ++turn)
            runPostedWork();
        QCOMPARE(ui.ownBox->height(), ui.ownBox->sizeHint().height());
        // The knob is at its "on" end and not on the way there, so the render is the same each
        // time.
        QCOMPARE(ui.enable->control()->knob(), 1.0);
        shown.save(QStringLiteral("traffic-split-error"));
        // The switch's answer arrives after the failure. It must neither put its "ignored" entry
        // on screen nor take the error away.
        fake().release(0);
        QTRY_COMPARE(view->tunnel().writesEnded(), 2);
        QCOMPARE(shownEntries(view, false), QStringList{"keep.me"});
        QVERIFY(view->tunnel().error().has_value());
    }

    void splitSwitchesAndRemove()
    {
        fake().on(Endpoints::split, Reply::json(R"({"domains":["only.one"]})"));
        fake().on(Endpoints::policy, Reply::json("null"));
        fake().on(Endpoints::splitWrite, [](const FakeService::Request& r) { return Reply::json(r.body); });
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().split().has_value());
        view->parts().enable->control()->click();
        QTRY_COMPARE(fake().count(Endpoints::splitWrite), 1);
        // The objects are compared whole: a write carries the full state with the switch added,
        // and leaves out the ranges that the service never sent.
        QCOMPARE(bodyOf(fake().requests(Endpoints::splitWrite).at(0)),
                 (QJsonObject{{"enabled", true}, {"domains", QJsonArray{"only.one"}}}));
        view->tunnel().remove(*view->tunnel().split(), QStringLiteral("only.one"), false);
        QTRY_COMPARE(fake().count(Endpoints::splitWrite), 2);
        // Removing the last entry sends an empty list, not a body without the key. The service can
        // then tell "no domains" from "not mentioned".
        QCOMPARE(bodyOf(fake().requests(Endpoints::splitWrite).at(1)),
                 (QJsonObject{{"enabled", true}, {"domains", QJsonArray{}}}));
        QTRY_COMPARE(shownText(view, view->parts().empty), SplitView::emptyText);
    }

    // A long list is written out and its rows compared away from the GUI thread: the wire
    // carries the whole list less the removed entry, and the rows end as the reply.
    void splitLongListRemove()
    {
        QStringList sites;
        // The number is padded to five digits, so 42 gives site00042.example.ru. The names are
        // then in sorted order already, and sorting could not move an entry away from its index.
        for (int i = 0; i < 6000; ++i)
            sites.append(QStringLiteral("site%1.example.ru").arg(i, 5, 10, QLatin1Char('0')));
        const QJsonObject state{{"domains", QJsonArray::fromStringList(sites)}};
        fake().on(Endpoints::split, Reply::json(QJsonDocument(state).toJson(QJsonDocument::Compact)));
        fake().on(Endpoints::policy, Reply::json("null"));
        fake().on(Endpoints::splitWrite, [](const FakeService::Request& r) { return Reply::json(r.body); });
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_COMPARE(view->tunnel().own().rowCount(), 6000);
        // Ties the test to the two thresholds it is about. If either is raised above this list,
        // the test fails here instead of quietly taking the short path.
        QVERIFY(view->tunnel().split()->textSizeHint() >= Aside::from);
        QVERIFY(view->tunnel().own().rowCount() >= SplitEntriesModel::asideFrom);

        // The row's one action: its delete button's.
        view->parts().ownList->trigger(3000, view->parts().ownList->rowActions(3000).value(0));
        QTRY_COMPARE(fake().count(Endpoints::splitWrite), 1);
        // The same entry is removed from the expected list, so what was sent can be compared with
        // it in full and in order.
        sites.removeAt(3000);
        QCOMPARE(bodyOf(fake().requests(Endpoints::splitWrite).first())
                     .value("domains")
                     .toVariant()
                     .toStringList(),
                 sites);
        // The end of the write is not yet the end of the work on the rows. The model also has to
        // stop being busy before its rows can be compared with the reply.
        QTRY_COMPARE(view->tunnel().writesEnded(), 1);
        QTRY_VERIFY(!view->tunnel().own().busy());
        QCOMPARE(view->tunnel().own().texts(), sites);
        QVERIFY(!view->tunnel().error());
    }

    // End, PageUp and Home in a list taller than a layout may make a block (524,287 px):
    // the row the keyboard reached is on screen and painted.
    void longConnectionListKeysShowTheRow()
    {
        // 20000 rows pass the limit as long as a row is at least 27 px high: 524287 / 20000 is a
        // little over 26. The height is checked below and not assumed.
        QJsonArray many;
        for (int i = 0; i < 20000; ++i)
            many.append(QJsonObject{{"network", "tcp"},
                                    {"host", QStringLiteral("h%1.example.com").arg(i)},
                                    {"addr", "93.184.216.34"},
                                    {"port", 443},
                                    {"route", "direct"},
                                    {"up", i},
                                    {"down", 0}});
        fake().on(Endpoints::connections,
                  Reply::json(QJsonDocument(QJsonObject{{"connections", many}}).toJson()));
        auto* view = new ConnectionsView(*m_model, core());
        view->setSleeper(m_f->sleeper.sleeper());
        ShownScreen shown(view, *m_model);
        QuibList* list = view->parts().rows;
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 20000, slowWaitMs);
        auto* scroll = view->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // Until the content is really taller than the limit, the keys below would only test an
        // ordinary list.
        QTRY_VERIFY(scroll->widget()->height() > 524287);
        list->setFocus(Qt::TabFocusReason);
        // End comes up twice, once from the top at the start and once after Home, so the whole
        // length is crossed in both directions. It also leaves the last row current for the check
        // after the loop.
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(list, key);
            // Delivers the layout requests now, so the positions read below are those after the
            // move.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // repaint() paints before it returns, where update() would only ask for it.
            // paintedRows() is then up to date for the check below.
            scroll->viewport()->repaint();
            const int row = list->currentRow();
            const QRect r = list->rowRect(row);
            // The row's rectangle is in the list's coordinates, which run far beyond the visible
            // part. It has to be mapped to the viewport before the two can be compared.
            const QRect at(list->mapTo(scroll->viewport(), r.topLeft()), r.size());
            // A row that is partly in view is enough. The message gives the row, its position and
            // the height of the list, which show how far off a failure was.
            QVERIFY2(
                scroll->viewport()->rect().intersects(at),
                qPrintable(
                    QStringLiteral("row %1 at %2, list %3 high").arg(row).arg(at.top()).arg(list->height())));
            QVERIFY(list->paintedRows().contains(row));
        }
        QCOMPARE(list->currentRow(), 19999);
    }

    void splitReadFailures()
    {
        // No service: the error line and nothing else.
        fake().on(Endpoints::split, Reply::json(R"({"error":"Служба недоступна"})", 503));
        // The policy can be read even though the state cannot, and that alone must not bring up
        // the content.
        fake().on(Endpoints::policy, Reply::json(R"({"domains":["x"]})"));
        auto* view = new SplitView(core());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->tunnel().error().has_value());
        QVERIFY(!isShown(view, view->parts().spinner));
        QVERIFY(!isShown(view, view->parts().content));
        shown.save(QStringLiteral("traffic-split-noservice"));

        // A null state keeps the spinner.
        fake().on(Endpoints::split, Reply::json("null"));
        auto* second = new SplitView(core());
        ShownScreen again(second, *m_model);
        QTRY_VERIFY(second->tunnel().policy().has_value());
        // A null state is neither a state nor an error. The policy has arrived, but without a
        // state there is nothing to fill the content with, so the screen keeps waiting.
        QVERIFY(!second->tunnel().split());
        QVERIFY(isShown(second, second->parts().spinner));
        QVERIFY(!second->tunnel().error());
    }
};

QUIB_TEST_MAIN(TestTrafficScreens)
#include "tst_trafficscreens.moc"
