// The notice screens against the fake service: the bell and its badge, the notices
// screen with its tabs and cards, the important-notice popup and its memory, the
// update-required screen, the problem report form and the crash banner, and the whole
// window on the demo service. Every screen is rendered to PNG in its main states.

#include "common/handclock.h"
#include "common/testmain.h"
#include "shell/shellfixture.h"

#include "core/jsoncodec.h"
#include "core/l10n.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibbarbutton.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/navstack.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "design/kit/settingsswitch.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/revealslot.h"
#include "fakeservice/demoservice.h"
#include "home/crashbanner.h"
#include "home/homeview.h"
#include "home/noticesbell.h"
#include "noticeviews/bugreportview.h"
#include "noticeviews/importantnoticehost.h"
#include "noticeviews/noticedate.h"
#include "noticeviews/noticerows.h"
#include "noticeviews/noticesmodel.h"
#include "noticeviews/noticesview.h"
#include "noticeviews/segmentedpicker.h"
#include "noticeviews/swapfade.h"
#include "noticeviews/updaterequiredview.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/preferences.h"
#include "platform/urlopener.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// One notice as the fake service would list it. The defaults fill in a title, a text and a time,
// so a test names just the fields it is about; cardsJson turns a list of these into the feed's
// reply.
struct ShownNotice
{
    // The order is id, level, seen, dismissed, so ShownNotice{"c", {}, true, true} has no level
    // and is both seen and read. The link, title, text and time are not parameters: a test sets
    // them on the made object.
    ShownNotice(QString id_, QString level_ = {}, bool seen_ = false, bool dismissed_ = false)
        : id(std::move(id_)), level(std::move(level_)), seen(seen_), dismissed(dismissed_)
    {
    }
    QString id;
    QString level;
    bool seen = false;
    bool dismissed = false;
    QString url;
    QString title = QStringLiteral("Заголовок");
    QString text = QStringLiteral("Текст уведомления");
    // The same instant for each notice that does not set its own. Tests that name several ids
    // without times therefore expect the cards in the order they were listed; tests about age or
    // order set this field.
    QString at = QStringLiteral("2026-12-01T10:00:00Z");
};

// Builds the reply the notices route gives: an object with one "notices" array in the list's
// order. Title and text are written even when empty, so a test can tell an empty title from the
// default one.
QByteArray cardsJson(const QList<ShownNotice>& list)
{
    QJsonArray a;
    for (const ShownNotice& n : list) {
        QJsonObject o{{"id", n.id}, {"at", n.at}, {"title", n.title}, {"text", n.text}, {"seen", n.seen}};
        // Level, dismissed and url are left out when unset, not sent as empty or false.
        // ShownNotice{"a"} thus gives an object with five keys, and the decoder has to supply the
        // rest.
        if (!n.level.isEmpty())
            o["level"] = n.level;
        if (n.dismissed)
            o["dismissed"] = true;
        if (!n.url.isEmpty())
            o["url"] = n.url;
        a.append(o);
    }
    return QJsonDocument(QJsonObject{{"notices", a}}).toJson(QJsonDocument::Compact);
}

// QVERIFY returns from this helper alone, so a picture that can't be written marks the test failed
// but lets the caller run on. A later picture of the same name replaces the earlier one, so tests
// with data rows put something of the row in the name.
void savePicture(QWidget& widget, const QString& name)
{
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    QVERIFY(widget.grab().save(path));
}

// A screen on the backdrop in a window of a given size.
struct Window
{
    // Adding the screen to the layout makes it a child of the backdrop, so screens made with a
    // bare new are deleted when the Window goes out of scope. That is at the end of the test
    // function, before cleanup drops the model they refer to.
    Window(QWidget* screen, QSize size = {460, 720}) : backdrop(QuibTheme::shared().palette().brand, false)
    {
        auto* box = new QVBoxLayout(&backdrop);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(screen);
        backdrop.resize(size);
        backdrop.show();
    }
    Backdrop backdrop;
};

// Counts paint events, telling which object got each.
class EventCounter final : public QObject
{
public:
    // The callback runs before the watched object handles its paint event. It has to be installed
    // on each object of interest, since an event filter does not see the events of that object's
    // children.
    explicit EventCounter(std::function<void(QObject*)> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the paint go on as usual, so counting does not change what is
        // drawn.
        if (event->type() == QEvent::Paint)
            m_painted(watched);
        return false;
    }

private:
    std::function<void(QObject*)> m_painted;
};

// The ids of the cards in the tab now chosen, top to bottom; the other tab's cards are not in it.
QStringList cardIds(const NoticesView& view)
{
    return view.shownIds();
}

// Lays out and paints what changed, as the event loop would before the next frame.
void settle(QWidget& window)
{
    // The order matters: posted events carry layout requests, and processing the rest lets sizes
    // and timers due now take effect. The final repaint is synchronous, so a check on painted rows
    // right after this call sees the new state and not the one before it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window.repaint();
}

// Where a card's part is, in the list's coordinates, as the card is drawn now.
enum class Part { move, link, body };
// Asks the list's own painter for the card's layout, so the point follows fonts, texts and width
// without fixed coordinates. The answer holds until the rows or the width change, so it is taken
// anew for each click.
QPoint partOf(const NoticesView& view, int row, Part part)
{
    QuibList* list = view.list();
    const QRect rect = list->rowRect(row);
    // A row's rectangle includes the gap above its card, except for the first row, which has none.
    // With a gap of g and a row starting at 200, the card itself starts at 200 + g; without this
    // shift the points on later cards would be off by the gap.
    const int gap = row == 0 ? 0 : NoticeRowsLook{}.gap;
    const NoticeRows::Card card = view.painter().layout(view.rows().row(row), rect.adjusted(0, gap, 0, 0));
    if (part == Part::move)
        return card.move.center().toPoint();
    // A card without a link gives the null point, which is the list's top left corner and not a
    // place on a link. Callers ask for the link's place after checking that the card has one.
    if (part == Part::link)
        return card.link ? card.link->center().toPoint() : QPoint();
    // The title's middle stands for the card's body: it lies on the card but on neither the move
    // button nor the link.
    return card.titleRect.center().toPoint();
}

// Clicks a card's part with the mouse.
void clickPart(const NoticesView& view, int row, Part part)
{
    // Sends press and release at the same point, which is what the move button needs to act;
    // moveButtonActsOnRelease covers the case where they differ.
    QTest::mouseClick(view.list(), Qt::LeftButton, {}, partOf(view, row, part));
}

} // namespace

class TestNoticeScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    // Made by the fixture and bound to its service, so it is reset before the fixture in cleanup.
    std::unique_ptr<OpenModel> m_model;
    // What the screens asked to open in this test, in order. The handler set in init records here,
    // so no browser starts.
    QList<QUrl> m_opened;

    FakeService& fake() { return m_f->fake(); }
    // Replaces the reply of the notices route and waits until the model has taken it, so the model
    // holds the new list on return. Later loads by a screen get the same reply until the route is
    // set again. Called while a screen is open, it plays the part of a reload.
    void load(const QList<ShownNotice>& list)
    {
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson(list)));
        awaitTask(m_model->loadNotices());
    }
    // Plain successes for the writes that screens send when a notice is moved, the read ones are
    // cleared or the feed is marked seen. A test that wants to watch such a request in flight sets
    // a held reply over the one given here.
    void serveOk()
    {
        for (const char* route :
             {Endpoints::noticesDismiss.path, "/api/notices/clear", Endpoints::noticesSeen.path})
            fake().on("POST", QString::fromLatin1(route), FakeService::Reply::json(R"({"ok":true})"));
    }

    // The popup over the whole of `w`, settled.
    ImportantNoticeHost* showNotice(Window& w)
    {
        // The host is a child of the backdrop, so the Window owns it, but no layout places it: its
        // geometry is set by hand. The notice must be loaded before this call if the popup is to
        // be up on return.
        auto* host = new ImportantNoticeHost(*m_model, &w.backdrop);
        host->setGeometry(w.backdrop.rect());
        // QVERIFY returns without a value and so can't be used in a function that returns a
        // pointer. A window that never appears is reported as null, and the callers verify the
        // pointer.
        if (!QTest::qWaitForWindowExposed(&w.backdrop))
            return nullptr;
        settle(w.backdrop);
        return host;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // notices, routes or opened links of another. The palette is set here because colours are
    // compared and pictures saved. The routes are in place before the model exists, and the model
    // starts from an empty status.
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        QuibTheme::shared().setPalette(QuibPalette::night());
        m_f->serveStatus();
        serveOk();
        m_model = m_f->make<OpenModel>();
        m_model->feed(QJsonObject{});
        m_opened.clear();
        // Returning true reports the link as handled. The lambda holds this object's pointer in a
        // process-wide place, which is why cleanup takes it out again.
        UrlOpener::setHandler([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
    }
    // Undoes init in reverse: first the handler that points into this object, then the model, and
    // last the fixture whose service the model talks to.
    void cleanup()
    {
        UrlOpener::setHandler({});
        m_model.reset();
        m_f.reset();
    }

    // ---- bell --------------------------------------------------------------

    void bellBadge_data()
    {
        // Unread means neither seen nor dismissed; the second column counts notices that are
        // unseen but already dismissed. The two are separate so that a badge which merely counted
        // unseen ones would fail.
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("readUnseen");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << 0 << ""
                              << "bell"
                              << "Уведомления";
        QTest::newRow("read unseen do not count") << 0 << 2 << ""
                                                  << "bell"
                                                  << "Уведомления";
        QTest::newRow("one") << 1 << 0 << "1"
                             << "bell.fill"
                             << "Уведомления, новых: 1";
        // Nine is the last count shown as a number, and the extra dismissed notice would push it
        // to "9+" if it were counted.
        QTest::newRow("nine") << 9 << 1 << "9"
                              << "bell.fill"
                              << "Уведомления, новых: 9";
        // From ten on the badge reads "9+", but the accessible name keeps the exact number, so a
        // reader is told 10.
        QTest::newRow("ten") << 10 << 0 << "9+"
                             << "bell.fill"
                             << "Уведомления, новых: 10";
    }
    // The bell is built and shown with no notices, and the list is loaded afterwards, so the
    // badge, symbol and name must follow the model and not just its state at construction.
    void bellBadge()
    {
        QFETCH(int, unread);
        QFETCH(int, readUnseen);
        QFETCH(QString, badge);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        QList<ShownNotice> list;
        for (int i = 0; i < unread; ++i)
            list << ShownNotice{QStringLiteral("u%1").arg(i)};
        // Unseen but dismissed: such a notice sits in the read tab and must not raise the count.
        for (int i = 0; i < readUnseen; ++i)
            list << ShownNotice{QStringLiteral("r%1").arg(i), {}, false, true};
        QWidget bar;
        auto* row = new QHBoxLayout(&bar);
        row->setContentsMargins(16, 12, 16, 12);
        int clicks = 0;
        auto* bell = new NoticesBell(
            *m_model, [&clicks] { ++clicks; }, &bar);
        row->addStretch(1);
        row->addWidget(bell);
        bar.resize(200, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        load(list);

        QCOMPARE(bell->badgeText(), badge);
        QCOMPARE(bell->symbol(), symbol);
        QCOMPARE(bell->accessibleName(), label);
        // With nothing unread there is no badge widget at all, rather than an empty one, so code
        // that uses the badge has to check the pointer first.
        QCOMPARE(bool(bell->badge()), !badge.isEmpty());
        if (bell->badge()) {
            // Past the symbol's top-trailing corner, inside the bar, over the bell.
            const QRect b = bell->badge()->geometry();
            QVERIFY(b.right() > bell->geometry().center().x());
            QVERIFY(b.top() < bell->geometry().center().y());
            QVERIFY(bar.rect().contains(b));
            QVERIFY(b.height() >= 15 && b.width() >= 15);
            // Names the picture by the badge, with the plus sign spelled out: the row for ten
            // gives notices-bell-9plus. Rows without a badge save nothing.
            savePicture(bar, QStringLiteral("notices-bell-") +
                                 QString(badge).replace(u'+', QStringLiteral("plus")));
        }
        // The keyboard's ring goes round the bell but under the badge: its count stays whole.
        QApplication::setActiveWindow(&bar);
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        // The window gave the bell its focus as it came up, without a ring; the Tab key does.
        bell->clearFocus();
        bell->setFocus(Qt::TabFocusReason);
        const FocusHalo* halo = FocusHalo::of(bell);
        QVERIFY(halo);
        QTRY_VERIFY(halo->shown());
        // The middle of the bell's left edge, a place where the ring must be drawn. The point goes
        // through global coordinates because the halo is a widget of its own with its own origin.
        // An empty mask means no clipping in Qt, hence the first half of the check.
        const QPoint ringEdge = halo->mapFromGlobal(bell->mapToGlobal(QPoint(0, bell->height() / 2)));
        QVERIFY(halo->mask().isEmpty() || halo->mask().contains(ringEdge));
        if (QWidget* b = bell->badge()) {
            // The badge's middle has to be within the halo's rectangle and yet outside its mask.
            // The first check gives the second its meaning: a halo that simply did not reach the
            // badge would pass the mask check without having cut anything out.
            const QPoint count = halo->mapFromGlobal(b->mapToGlobal(b->rect().center()));
            QVERIFY(halo->rect().contains(count));
            QVERIFY(!halo->mask().isEmpty());
            QVERIFY(!halo->mask().contains(count));
        }
        bell->clearFocus();
        QTest::mouseClick(bell, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // ---- notices screen --------------------------------------------------------

    void emptyStatesAndTabActions()
    {
        // Nothing has been loaded by the test yet: the one request waited for below comes from the
        // screen itself as it opens. Counts are left out of the tab labels at zero, and the bar
        // has no button when there is nothing to act on.
        NoticesView* view = new NoticesView(*m_model);
        Window w(view);
        QTRY_COMPARE(fake().count(Endpoints::notices), 1);
        QCOMPARE(view->emptyTitle(), QStringLiteral("Уведомлений нет"));
        QCOMPARE(view->emptyDescription(), NoticesView::emptyFeedDescription);
        QCOMPARE(view->emptySymbol(), QStringLiteral("bell.slash"));
        QVERIFY(!view->toolbarButton());
        QCOMPARE(view->picker()->labels(), QStringList({"Активные", "Прочитанные"}));
        savePicture(w.backdrop, "notices-empty");

        // Two active notices and one read one, so the labels gain their counts and the button
        // appears. The read notice also proves later that reading all sends the ids of the active
        // ones alone.
        load({ShownNotice{"a"}, ShownNotice{"b", "warn"}, ShownNotice{"c", {}, true, true}});
        QCOMPARE(cardIds(*view), QStringList({"a", "b"}));
        QCOMPARE(view->picker()->labels(), QStringList({"Активные · 2", "Прочитанные · 1"}));
        QCOMPARE(view->toolbarButton()->text(), QStringLiteral("Прочитать все"));
        QVERIFY(view->emptyTitle().isEmpty());

        // Read all, by keys: the active tab empties at once, the read tab lists them all,
        // and the keyboard stays on the screen, on the tabs.
        QuibBarButton* readAll = view->toolbarButton();
        // The button that has the focus disappears as a result of its own press. Focus then has to
        // be handed to the picker, or keyboard users would lose their place on the screen.
        readAll->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(readAll->hasFocus());
        QTest::keyClick(readAll, Qt::Key_Space);
        QTRY_COMPARE(QApplication::focusWidget(), view->picker());
        QCOMPARE(view->emptyTitle(), QStringLiteral("Новых нет"));
        QVERIFY(view->emptyDescription().isEmpty());
        QVERIFY(!view->toolbarButton());
        QTRY_COMPARE(fake().count(Endpoints::noticesDismiss), 1);
        const QJsonObject sent = bodyOf(fake().requests(Endpoints::noticesDismiss).last());
        QCOMPARE(stringsOf(sent["ids"]), QStringList({"a", "b"}));
        // The default of true makes a missing "undo" fail too: the key must be there and be false.
        QCOMPARE(sent["undo"].toBool(true), false);

        // The notices just read join the one that was already there. The feed's order is kept, so
        // "c" comes last although it was read first.
        view->setTab(1);
        QCOMPARE(cardIds(*view), QStringList({"a", "b", "c"}));
        QCOMPARE(view->toolbarButton()->text(), QStringLiteral("Очистить"));
        settle(w.backdrop);
        savePicture(w.backdrop, "notices-read");

        // The button has to be fetched again: the active tab had none once it was empty, so the
        // earlier pointer is of no use here.
        QuibBarButton* clear = view->toolbarButton();
        clear->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(clear->hasFocus());
        QTest::keyClick(clear, Qt::Key_Space);
        QTRY_COMPARE(QApplication::focusWidget(), view->picker());
        QCOMPARE(view->emptyTitle(), QStringLiteral("Прочитанных нет"));
        QCOMPARE(view->emptySymbol(), QStringLiteral("tray"));
        // Back to the bare word, as the count is dropped at zero and not shown as one.
        QCOMPARE(view->picker()->labels().at(1), QStringLiteral("Прочитанные"));
        QTRY_COMPARE(fake().count(Endpoints::noticesClear), 1);
    }

    // Opening loads, notes the unseen ones for their dots and marks all seen; the
    // badge goes while the dots stay. Return from the read tab keeps a notice seen.
    void openingMarksSeenAndDotsStay()
    {
        // Three cases in one feed: an unseen active notice, a seen one, and an unseen one already
        // dismissed. The last tells "unseen at opening" apart from "unread", as only the first of
        // the two sets contains it.
        fake().on(Endpoints::notices, FakeService::Reply::json(
                                          cardsJson({ShownNotice{"new", "warn"}, ShownNotice{"old", {}, true},
                                                     ShownNotice{"hidden", {}, false, true}})));
        // Holding the reply freezes the screen between asking to mark all as seen and hearing that
        // it worked, so the state in between can be checked.
        fake().on(Endpoints::noticesSeen,
                  FakeService::Reply::held(FakeService::Reply::json(R"({"ok":true})")));
        NoticesView* view = new NoticesView(*m_model);
        Window w(view);
        QTRY_COMPARE(fake().heldCount(), 1);
        // The dismissed notice is noted as new here, while the unread count on the next line
        // leaves it out: two ids against a count of 1.
        QCOMPARE(view->newAtOpen(), QSet<QString>({"new", "hidden"}));
        QCOMPARE(m_model->unreadNotices(), 1);
        // The request lists no ids: opening the screen marks the whole feed, unlike closing a
        // popup, which names its one notice.
        QCOMPARE(stringsOf(bodyOf(fake().heldRequest(0))["ids"]), QStringList());
        fake().release();
        QTRY_COMPARE(m_model->unreadNotices(), 0);

        QCOMPARE(view->rows().rowCount(), 2);
        const NoticeRow first = view->rows().row(0);
        // The unread count has just dropped to 0, yet the dot is still there: it comes from the
        // set noted at opening and not from the model's present seen flags.
        QVERIFY(first.dot);
        QCOMPARE(NoticeRows::dotColor(first), QuibTheme::shared().palette().orange);
        QVERIFY(first.warn);
        QVERIFY(!view->rows().row(1).dot);
        // The colour can be asked for even on a row that shows no dot; it depends on whether the
        // row is a warning.
        QCOMPARE(NoticeRows::dotColor(view->rows().row(1)), QuibTheme::shared().palette().brand);
        savePicture(w.backdrop, "notices-active");

        // In the read tab a warning has neither tint nor dot; "Вернуть" brings it back.
        view->setTab(1);
        settle(w.backdrop);
        QCOMPARE(view->rows().rowCount(), 1);
        QVERIFY(!view->rows().row(0).warn);
        // This notice is in the set noted at opening, so membership alone does not give a dot: the
        // row must be in the active tab as well.
        QVERIFY(!view->rows().row(0).dot);
        QCOMPARE(NoticesModel::moveText(view->rows().row(0)), QStringLiteral("Вернуть"));
        clickPart(*view, 0, Part::move);
        QTRY_COMPARE(view->rows().rowCount(), 0);
        QCOMPARE(view->emptyTitle(), QStringLiteral("Прочитанных нет"));
        QTRY_COMPARE(fake().count(Endpoints::noticesDismiss), 1);
        const QJsonObject sent = bodyOf(fake().requests(Endpoints::noticesDismiss).last());
        QCOMPARE(stringsOf(sent["ids"]), QStringList({"hidden"}));
        // The same route serves both directions; "undo" set to true is what marks a return from
        // the read tab. An absent key would read as false here and fail.
        QCOMPARE(sent["undo"].toBool(), true);
        // The returned notice is active again, so it would count as unread if its seen mark had
        // been lost on the way.
        QCOMPARE(m_model->unreadNotices(), 0);
        view->setTab(0);
        QCOMPARE(cardIds(*view), QStringList({"new", "old", "hidden"}));
    }

    void cardLink_data()
    {
        // A card offers its link only for an address that starts with https in lower case.
        // Anything else leaves the card without the link, without the reader's action and with
        // nothing to click.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("link");
        QTest::newRow("https") << "https://quib.example/news" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("http") << "http://quib.example/news" << false;
        // QUrl turns a scheme into lower case when it parses, so a check on a parsed address would
        // accept this row. The rule has to be applied to the text as it was sent.
        QTest::newRow("upper-case scheme") << "HTTPS://quib.example/news" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void cardLink()
    {
        // Checks the same rule in three places that must agree: the model's answer, the actions
        // offered to a reader, and what a click on the card opens.
        QFETCH(QString, url);
        QFETCH(bool, link);
        ShownNotice n{"x"};
        n.url = url;
        load({n});
        auto* view = new NoticesView(*m_model);
        Window w(view);
        settle(w.backdrop);
        QCOMPARE(view->rows().rowCount(), 1);
        QCOMPARE(bool(NoticesModel::link(view->rows().row(0))), link);
        QCOMPARE(view->list()->rowActions(0).contains(QStringLiteral("Подробнее: Заголовок")), link);
        // A click on the card itself opens nothing and moves nothing.
        clickPart(*view, 0, Part::body);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(view->rows().rowCount(), 1);
        if (link) {
            // Guarded because partOf has no place to give for a link that is not there.
            clickPart(*view, 0, Part::link);
            QCOMPARE(m_opened, QList<QUrl>({QUrl(url)}));
        }
    }

    void relativeDate_data()
    {
        // Ages are given in seconds before the fixed time used below. Parts of a unit are dropped:
        // 3 hours and 59 seconds read as 3 hours, and 15 days, a little over two weeks, as 2
        // weeks.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("text");
        QTest::newRow("minutes ru") << qint64(5 * 60) << false << "5 минут назад";
        // 26 hours before noon on the 10th is 10:00 on the 9th, so this is the previous calendar
        // day as well as more than a day ago. The 30 hour row lands on the 9th too, at 06:00.
        QTest::newRow("yesterday ru") << qint64(26 * 3600) << false << "вчера";
        QTest::newRow("hours en") << qint64(3 * 3600 + 59) << true << "3 hours ago";
        QTest::newRow("yesterday en") << qint64(30 * 3600) << true << "yesterday";
        QTest::newRow("weeks en") << qint64(15 * 86400) << true << "2 weeks ago";
    }
    void relativeDate()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, english);
        QFETCH(QString, text);
        // The present moment is an argument, so the result does not depend on when or in which
        // time zone the test runs.
        const QDateTime now(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC);
        QCOMPARE(noticeRelativeDate(now.addSecs(-secondsAgo), now, english), text);
    }

    // A card grows with its text, the list stays in order without overlaps, and the list
    // grows with its cards inside the screen's column.
    void cardsDoNotOverlapAsTheFeedChanges()
    {
        // The screen first shows one card and then gets three, so the list has to grow while it is
        // on screen, not just come out right when first laid out.
        NoticesView* view = new NoticesView(*m_model);
        Window w(view, {420, 900});
        ShownNotice longOne{"long"};
        longOne.text =
            QString("Очень длинный текст уведомления, который переносится на несколько строк. ").repeated(4);
        load({ShownNotice{"a"}});
        QVERIFY(QTest::qWaitForWindowExposed(&w.backdrop));
        load({ShownNotice{"a"}, longOne, ShownNotice{"b", "warn"}});
        settle(w.backdrop);
        QTRY_COMPARE(view->list()->count(), 3);
        QuibList* list = view->list();
        // The long text sits in the middle row and is compared with the short one under it: equal
        // heights would mean its lines were cut or drawn over the next card.
        QTRY_VERIFY(list->rowRect(1).height() > list->rowRect(2).height());
        int bottom = 0;
        for (int i = 0; i < list->count(); ++i) {
            const QRect r = list->rowRect(i);
            // QRect's bottom is its last pixel row, so the next row starts at bottom plus one.
            // Rows must touch exactly, with the visible gap between cards inside the rows; a
            // rectangle of 0 to 99 is followed by one whose top is 100.
            QCOMPARE(r.top(), bottom);
            bottom = r.bottom() + 1;
        }
        // The list is as tall as its rows together, since it is the surrounding area that scrolls.
        // A list left at its old height would cut off the last cards.
        QTRY_COMPARE(list->height(), bottom);
        QVERIFY(list->parentWidget()->rect().contains(list->geometry()));
        savePicture(w.backdrop, "notices-grown");
    }

    // ---- the list of cards ------------------------------------------------------

    // After a reload the cards are the feed's active notices in its order; the card the
    // keyboard is on and the scroll position stay where they were.
    void listFollowsTheFeed_data()
    {
        // Each change falls on a notice below row 30, where the keyboard is. Nothing above or in
        // view changes height, so the scroll position is expected to be the same to the pixel.
        QTest::addColumn<QString>("change");
        QTest::newRow("insert") << "insert";
        QTest::newRow("removal") << "remove";
        QTest::newRow("reorder") << "reorder";
        QTest::newRow("change in the middle") << "change";
        QTest::newRow("moved to the read tab") << "dismiss";
    }
    void listFollowsTheFeed()
    {
        QFETCH(QString, change);
        const QDateTime start(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC);
        // Makes notices that are already seen, each dated a given number of hours before the
        // start. The feed uses 2 * i hours for number i, so there is a two hour space between
        // neighbours in which another notice can be placed.
        const auto notice = [&](const QString& id, int hoursAgo) {
            ShownNotice n{id, {}, true};
            n.title = QStringLiteral("Уведомление ") + id;
            n.at = start.addSecs(-hoursAgo * 3600).toString(Qt::ISODate);
            return n;
        };
        QList<ShownNotice> feed;
        for (int i = 0; i < 60; ++i)
            feed << notice(QString::number(i), 2 * i);
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson(feed)));
        auto* view = new NoticesView(*m_model);
        Window w(view, {420, 700});
        QTRY_COMPARE(view->list()->count(), 60);
        settle(w.backdrop);
        w.backdrop.activateWindow();
        view->list()->setFocus(Qt::TabFocusReason);
        // Making row 30 current brings it into view, which is what scrolls the area. The offset
        // must be above zero, or staying at the top would pass without proving anything.
        view->list()->setCurrentRow(30);
        settle(w.backdrop);
        auto* scroll = view->findChild<QScrollArea*>();
        const int scrolled = scroll->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        if (change == "insert") {
            // 89 hours ago lies between number 44 at 88 hours and number 45 at 90, so the new
            // notice's date agrees with the place it is inserted at.
            feed.insert(45, notice("new", 89));
        } else if (change == "remove") {
            feed.remove(50, 3);
        } else if (change == "reorder") {
            // Number 55 gets a time of 116 hours and one minute ago, just past number 58 at 116
            // hours and before number 59 at 118. It is still sent at its old place in the array,
            // with just the date changed.
            feed[55].at = start.addSecs(-2 * 58 * 3600 - 60).toString(Qt::ISODate);
        } else if (change == "change") {
            // Title and text both change, and the longer text makes the card taller. Cards below
            // it must move down while those above stay.
            feed[40].title = QStringLiteral("Новый заголовок");
            feed[40].text = QString("Текст стал длиннее и занимает теперь несколько строк. ").repeated(3);
        } else {
            feed[44].dismissed = true;
        }
        load(feed);
        settle(w.backdrop);

        // The expected order is read from the model after the load and not from the list sent, so
        // this checks that the screen agrees with the model. Titles are kept by id to check each
        // row's text against its own notice.
        QStringList active;
        QHash<QString, QString> titles;
        for (const Notice& n : m_model->notices()) {
            if (n.isActive())
                active << n.id;
            titles.insert(n.id, n.title);
        }
        QCOMPARE(cardIds(*view), active);
        QuibList* list = view->list();
        QCOMPARE(list->count(), active.size());
        int bottom = 0;
        for (int i = 0; i < list->count(); ++i) {
            QVERIFY(list->rowText(i).startsWith(titles.value(active.at(i)) + QStringLiteral(", ")));
            QCOMPARE(list->rowRect(i).top(), bottom);
            bottom = list->rowRect(i).bottom() + 1;
        }
        // Compares the id behind the current row, not the row number: it is the notice that has to
        // stay current.
        QCOMPARE(cardIds(*view).at(list->currentRow()), QStringLiteral("30"));
        QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
        QVERIFY(list->hasFocus());
        // Only cards in view were painted.
        QVERIFY(!list->paintedRows().isEmpty() && list->paintedRows().size() < 10);
        QVERIFY(list->paintedRows().contains(list->currentRow()));
    }

    // A reader meets each card as a list item named by its texts, with its button and
    // its link named after the notice; the keyboard runs them on the current card.
    void readerNamesAndKeyboardActions()
    {
        // Two notices with opposite parts: one has a text and a link, the other neither. The
        // second shows that an empty text leaves no trailing comma in the name and that no link
        // action is offered.
        ShownNotice a{"a"};
        a.title = QStringLiteral("Вход с нового устройства");
        a.text = QStringLiteral("Pixel 8");
        a.url = QStringLiteral("https://quib.example/a");
        ShownNotice b{"b"};
        b.title = QStringLiteral("Плановые работы");
        b.text.clear();
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson({a, b})));
        auto* view = new NoticesView(*m_model);
        // Five minutes after the default time of the notices, so their names contain a fixed "5
        // minutes ago" whatever the real clock says.
        view->setNow([] { return QDateTime(QDate(2026, 12, 1), QTime(10, 5), Qt::UTC); });
        Window w(view);
        QTRY_COMPARE(view->list()->count(), 2);
        // Waits for the marking as seen to be answered, so that its update of the model does not
        // fall among the checks below.
        QTRY_COMPARE(m_model->unreadNotices(), 0);
        settle(w.backdrop);

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view->list());
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->childCount(), 2);
        // The children of the list stand for rows, not widgets, so they are asked for again after
        // the rows change instead of being kept.
        QAccessibleInterface* first = iface->child(0);
        QCOMPARE(first->role(), QAccessible::ListItem);
        QCOMPARE(first->text(QAccessible::Name),
                 QStringLiteral("Вход с нового устройства, 5 минут назад, Pixel 8"));
        QCOMPARE(iface->child(1)->text(QAccessible::Name), QStringLiteral("Плановые работы, 5 минут назад"));
        QStringList actions = first->actionInterface()->actionNames();
        QVERIFY(actions.contains(QStringLiteral("Прочитано: Вход с нового устройства")));
        QVERIFY(actions.contains(QStringLiteral("Подробнее: Вход с нового устройства")));
        QVERIFY(!iface->child(1)->actionInterface()->actionNames().contains(
            QStringLiteral("Подробнее: Плановые работы")));

        // Actions are found by their full name, which includes the notice's title. Two cards'
        // buttons are therefore told apart when a reader lists them.
        first->actionInterface()->doAction(QStringLiteral("Подробнее: Вход с нового устройства"));
        QCOMPARE(m_opened, QList<QUrl>({QUrl(a.url)}));
        first->actionInterface()->doAction(QStringLiteral("Прочитано: Вход с нового устройства"));
        // The card leaves at once; the request that tells the service follows later, hence the
        // waiting comparison after it.
        QCOMPARE(cardIds(*view), QStringList({"b"}));
        QTRY_COMPARE(fake().count(Endpoints::noticesDismiss), 1);
        QCOMPARE(stringsOf(bodyOf(fake().requests(Endpoints::noticesDismiss).last())["ids"]),
                 QStringList({"a"}));

        // Return on the current card runs its button.
        w.backdrop.activateWindow();
        view->list()->setFocus(Qt::TabFocusReason);
        // With "a" gone, "b" has moved up to row 0 and is current without the test having chosen
        // it.
        QCOMPARE(view->list()->currentRow(), 0);
        QTest::keyClick(view->list(), Qt::Key_Return);
        QVERIFY(cardIds(*view).isEmpty());
        QCOMPARE(view->emptyTitle(), QStringLiteral("Новых нет"));

        // The segments are tabs the reader can reach and pick.
        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(view->picker());
        QCOMPARE(tabs->childCount(), 2);
        QAccessibleInterface* readTab = tabs->child(1);
        QCOMPARE(readTab->role(), QAccessible::PageTab);
        QVERIFY(readTab->state().focusable);
        QVERIFY(
            readTab->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // In the read tab the button says "Вернуть"; Ctrl+Return opens the link.
        readTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(view->picker()->current(), 1);
        settle(w.backdrop);
        // Both notices are in the read tab now, in the feed's order, so the card with the link is
        // first.
        QCOMPARE(cardIds(*view), QStringList({"a", "b"}));
        QVERIFY(iface->child(0)->actionInterface()->actionNames().contains(
            QStringLiteral("Вернуть: Вход с нового устройства")));
        view->list()->setFocus(Qt::TabFocusReason);
        view->list()->setCurrentRow(0);
        // The link was already opened once through the reader's action; clearing makes the next
        // comparison count the key press alone.
        m_opened.clear();
        QTest::keyClick(view->list(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_opened, QList<QUrl>({QUrl(a.url)}));
        QCOMPARE(cardIds(*view), QStringList({"a", "b"}));
        // Space runs the card's button as Return does. In the read tab that button returns the
        // notice, so "a" leaves this list.
        QTest::keyClick(view->list(), Qt::Key_Space);
        QCOMPARE(cardIds(*view), QStringList({"b"}));
        // The keyboard goes on with the card that took its place.
        QCOMPARE(view->list()->currentRow(), 0);
    }

    // The move button acts on release over it, as a button does: a press alone or one
    // dragged off the button moves nothing.
    void moveButtonActsOnRelease()
    {
        fake().on(Endpoints::notices,
                  FakeService::Reply::json(cardsJson({ShownNotice{"a"}, ShownNotice{"b"}})));
        auto* view = new NoticesView(*m_model);
        Window w(view);
        QTRY_COMPARE(view->list()->count(), 2);
        settle(w.backdrop);
        const QPoint move = partOf(*view, 0, Part::move);
        QTest::mousePress(view->list(), Qt::LeftButton, {}, move);
        // Runs the event loop once between press and release, so an action wrongly started by the
        // press, even a deferred one, would show in the check that follows.
        QTest::qWait(0);
        QCOMPARE(cardIds(*view), QStringList({"a", "b"}));
        QTest::mouseMove(view->list(), partOf(*view, 0, Part::body));
        // The release lands on the same card but off the button. Nothing may move, and the full
        // click after it shows that the cancelled press left the button working.
        QTest::mouseRelease(view->list(), Qt::LeftButton, {}, partOf(*view, 0, Part::body));
        QCOMPARE(cardIds(*view), QStringList({"a", "b"}));
        clickPart(*view, 0, Part::move);
        QCOMPARE(cardIds(*view), QStringList({"b"}));
    }

    // A change of tab fades one tab's cards into the other's in the picker's spring: the
    // rows change at once under a cover that alone repaints on each frame and is gone at
    // rest; reduced motion swaps at once, with no cover.
    void tabChangeFades_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void tabChangeFades()
    {
        QFETCH(bool, reduced);
        // The test moves animation time itself through this clock, so the fade can be stopped
        // midway. It must live until the end of the test and be made before the screen, which then
        // starts with the chosen motion setting.
        const HandClock hand(reduced);
        QuibFrameClock& clock = HandClock::clock();
        fake().on(Endpoints::notices,
                  FakeService::Reply::json(
                      cardsJson({ShownNotice{"a"}, ShownNotice{"b"}, ShownNotice{"r", {}, true, true}})));
        auto* view = new NoticesView(*m_model);
        Window w(view);
        QVERIFY(QTest::qWaitForWindowExposed(&w.backdrop));
        QTRY_COMPARE(cardIds(*view), QStringList({"a", "b"}));
        settle(w.backdrop);
        const SwapFade& fade = view->tabFade();
        QVERIFY(!fade.isVisible());

        // Paints under the cover while it plays.
        int listPaints = 0, coverPaints = 0;
        // Sorts paints into those of the cover and those of the list or anything inside it. The
        // counts are reset below, after the first paints, so they cover a single frame.
        EventCounter counter([&](QObject* o) {
            if (o == &fade)
                ++coverPaints;
            else if (o == view->list() || view->list()->isAncestorOf(qobject_cast<QWidget*>(o)))
                ++listPaints;
        });
        for (QWidget* wd : view->list()->findChildren<QWidget*>())
            wd->installEventFilter(&counter);
        view->list()->installEventFilter(&counter);
        // The screen hands out its cover as const, and installing a filter is not a const call.
        // The counter is declared after the window and so dies first; Qt drops a destroyed filter
        // from the objects that had it.
        const_cast<SwapFade&>(fade).installEventFilter(&counter);

        view->picker()->pick(1);
        // No waiting here: the rows already belong to the new tab while the cover still shows the
        // old cards. Code that reads the rows during a fade gets the new ones.
        QCOMPARE(cardIds(*view), QStringList({"r"}));
        QCOMPARE(view->tab(), 1);
        if (reduced) {
            QVERIFY(!fade.holding());
            QVERIFY(!fade.isVisible());
            return;
        }
        QVERIFY(fade.isVisible());
        // The cover is up before the motion begins, at progress 0, and starts playing on a later
        // turn of the event loop. That is why the next check waits.
        QCOMPARE(fade.progress(), 0.0);
        QTRY_VERIFY(fade.playing());
        settle(w.backdrop);
        // Settling repaints the whole window, list included, so the counts start again here, just
        // before the one frame that is measured.
        listPaints = coverPaints = 0;
        clock.advance(0.1);
        QCoreApplication::processEvents();
        QVERIFY2(fade.progress() > 0.0 && fade.progress() < 1.0,
                 qPrintable(QString::number(fade.progress())));
        QVERIFY(coverPaints > 0);
        // This is what the cover is for: a frame of the fade blends what it already holds and does
        // not draw the cards again.
        QCOMPARE(listPaints, 0);
        // Far more time than the spring needs, so the fade comes to rest in one step. At rest it
        // must also let go of what it held, not merely become invisible.
        clock.advance(2.0);
        QVERIFY(!fade.playing());
        QVERIFY(!fade.holding());
        QVERIFY(!fade.isVisible());

        // A feed that changes mid-fade ends it: the cover would show stale cards.
        view->picker()->pick(0);
        QTRY_VERIFY(fade.playing());
        clock.advance(0.1);
        // "b" has gone and "c" is new, so a cover still fading would show a card that no longer
        // exists.
        load({ShownNotice{"a"}, ShownNotice{"c"}, ShownNotice{"r", {}, true, true}});
        QVERIFY(!fade.isVisible());
        QCOMPARE(cardIds(*view), QStringList({"a", "c"}));
    }

    // The tab picker shows the keyboard's ring when Tab reaches it, and none after a click.
    void pickerRingFromKeyboardOnly()
    {
        load({ShownNotice{"a"}, ShownNotice{"r", {}, true, true}});
        auto* view = new NoticesView(*m_model);
        Window w(view);
        QApplication::setActiveWindow(&w.backdrop);
        QVERIFY(QTest::qWaitForWindowActive(&w.backdrop));
        SegmentedPicker* picker = view->picker();
        const FocusHalo* halo = FocusHalo::of(picker);
        QVERIFY(halo);
        // A window that becomes active may give the focus to one of its widgets. Clearing it makes
        // the click below the thing that brings focus to the picker.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center().toPoint());
        QCOMPARE(view->tab(), 1);
        QVERIFY(!halo->shown());
        picker->clearFocus();
        // The reason for the focus decides whether the ring shows: the same widget was focused by
        // the mouse a moment ago and had none.
        picker->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(halo->shown());
        // Changing the tab by arrow key keeps the ring, as the keyboard is still in use.
        QTest::keyClick(picker, Qt::Key_Left);
        QCOMPARE(view->tab(), 0);
        QVERIFY(halo->shown());
    }

    // A notice's text keeps its line breaks on the card; a line too long wraps within it.
    void textKeepsItsLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("\\n") << "Первая строка\nВторая" << QStringList{"Первая строка", "Вторая"};
        // A carriage return with a line feed is one break, and two of them in a row leave one
        // empty line between the texts. Treating the characters separately would give five lines
        // instead of three.
        QTest::newRow("\\r\\n and a blank line")
            << "Первая\r\n\r\nТретья" << QStringList{"Первая", "", "Третья"};
        QTest::newRow("one line") << "Одна строка" << QStringList{"Одна строка"};
    }
    void textKeepsItsLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        ShownNotice notice{"x"};
        notice.text = text;
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson({notice})));
        auto* view = new NoticesView(*m_model);
        Window w(view, {420, 700});
        QTRY_COMPARE(view->list()->count(), 1);
        settle(w.backdrop);
        // Row 0 has no gap above it, so its rectangle can be given to the painter as it is. This
        // lays the card out the way it is drawn and lets the lines be read back.
        const NoticeRows::Card card = view->painter().layout(view->rows().row(0), view->list()->rowRect(0));
        QVERIFY(card.text);
        QStringList shown;
        for (int i = 0; i < card.text->lineCount(); ++i) {
            const QTextLine line = card.text->lineAt(i);
            // QTextLayout breaks lines at the Unicode line separator, which counts as part of the
            // line it ends. It is removed so that the comparison is with the text alone.
            shown << card.text->text().mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
        QCOMPARE(shown, lines);
        if (lines.size() > 1)
            savePicture(w.backdrop, "notices-line-breaks");
    }

    // The bar keeps its height when "Прочитать все" comes and goes, so the picker under
    // it stays put; the dot of a wrapped title sits on its first line.
    void headerStaysAndDotOnFirstLine()
    {
        auto* view = new NoticesView(*m_model);
        // A narrow window, so that the long title set below needs several lines; the first
        // measurements are taken while the feed is empty and the bar has no button.
        Window w(view, {300, 700});
        QTRY_COMPARE(fake().count(Endpoints::notices), 1);
        settle(w.backdrop);
        QVERIFY(!view->toolbarButton());
        const int barHeight = view->bar()->height();
        const int pickerTop = view->picker()->mapTo(view, QPoint()).y();

        ShownNotice longTitle{"x"};
        longTitle.title = QString("Очень длинный заголовок уведомления ").repeated(3);
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson({longTitle})));
        view->setTab(1);
        view->setTab(0);
        // Starts the screen's own loading again, which also notes the unseen notices anew. The
        // long notice was not in the first feed, and its dot is checked below.
        awaitTask(view->start());
        settle(w.backdrop);
        QVERIFY(view->toolbarButton());
        QCOMPARE(view->bar()->height(), barHeight);
        QCOMPARE(view->picker()->mapTo(view, QPoint()).y(), pickerTop);
        QVERIFY(view->bar()->rect().contains(view->toolbarButton()->geometry()));

        QVERIFY(view->rows().row(0).dot);
        const NoticeRows::Card card = view->painter().layout(view->rows().row(0), view->list()->rowRect(0));
        QVERIFY(card.title->lineCount() >= 2);
        const QTextLine firstLine = card.title->lineAt(0);
        const double firstMiddle = card.titleRect.top() + firstLine.y() + firstLine.height() / 2;
        QVERIFY(std::abs(card.dot->center().y() - firstMiddle) < 1.0);
        QVERIFY(card.dot->right() < card.titleRect.left());
        savePicture(w.backdrop, "notices-wrapped-title");

        // The read tab's empty view has its icon.
        view->setTab(1);
        QCOMPARE(view->emptySymbol(), QStringLiteral("tray"));
        QVERIFY(!QuibGlyph::ligature(QStringLiteral("tray")).isEmpty());
    }

    // A long feed opens with a few cards measured and painted, and no widget per card.
    void longFeedTouchesOnlyCardsInView()
    {
        QList<ShownNotice> feed;
        for (int i = 0; i < 3000; ++i)
            feed << ShownNotice{QStringLiteral("n%1").arg(i)};
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson(feed)));
        // Counts the widgets of the whole application before the screen exists; the difference
        // taken below covers the screen, its window and whatever else came up with them.
        const int widgetsBefore = int(QApplication::allWidgets().size());
        auto* view = new NoticesView(*m_model);
        Window w(view, {420, 700});
        QTRY_COMPARE(view->list()->count(), 3000);
        settle(w.backdrop);
        // Measuring a card means laying out its text, so doing it for 3000 would make opening
        // slow. The limit leaves room for cards near the view as well as those in it.
        QVERIFY(view->list()->measured() < 40);
        QVERIFY(view->list()->paintedRows().size() < 10);
        // The list has its full height although few cards were measured: the rest are counted with
        // an estimate. The scroll bar therefore covers the whole feed from the start.
        QVERIFY(view->list()->height() > 3000 * 100);
        QVERIFY(int(QApplication::allWidgets().size()) - widgetsBefore < 60);
        auto* scroll = view->findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
        settle(w.backdrop);
        const QList<int> painted = view->list()->paintedRows();
        // Half of the scroll range in 3000 like cards is near row 1500, so a first painted row
        // above 1000 shows that the jump landed in the middle. The limit on the count proves that
        // the cards passed over were not painted.
        QVERIFY(!painted.isEmpty() && painted.first() > 1000 && painted.size() < 10);
        // This is a running total: fewer than 40 at opening and fewer than 80 after one jump, so a
        // jump costs about as much as an opening.
        QVERIFY(view->list()->measured() < 80);
        savePicture(w.backdrop, "notices-long-middle");
    }

    // End (and Home, and the pages) in a long feed of cards of several heights: the card
    // the keyboard reached is on screen with its ring, never an empty view.
    void longFeedKeysShowTheCard_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("10,000 cards") << 10000;
        QTest::newRow("2,600 cards") << 2600;
    }
    void longFeedKeysShowTheCard()
    {
        // The estimate for unmeasured cards is far too tall here, so the position that End aims at
        // is wrong until the cards there have been measured. The list then has to correct both its
        // height and the scroll position.
        QFETCH(int, size);
        QList<ShownNotice> feed;
        for (int i = 0; i < size; ++i) {
            ShownNotice n(QStringLiteral("n%1").arg(i));
            // The first card is the tallest: the unseen ones are guessed as tall as it.
            n.text = i == 0 ? QStringLiteral("Длинный текст уведомления. ").repeated(12)
                            : QStringLiteral("Текст %1").arg(i);
            // Each third card has a link and the others do not, which gives the short cards two
            // different layouts as well.
            n.url = i % 3 ? QString() : QStringLiteral("https://quib.example/n");
            feed << n;
        }
        fake().on(Endpoints::notices, FakeService::Reply::json(cardsJson(feed)));
        auto* view = new NoticesView(*m_model);
        Window w(view, {420, 700});
        QApplication::setActiveWindow(&w.backdrop);
        QVERIFY(QTest::qWaitForWindowActive(&w.backdrop));
        QuibList* list = view->list();
        QTRY_COMPARE(list->count(), size);
        settle(w.backdrop);
        list->setFocus(Qt::TabFocusReason);
        auto* scroll = view->findChild<QScrollArea*>();
        // End jumps into unmeasured cards, Page Up goes on from there, and Home returns to the
        // tall first card. The second End repeats the jump after many heights have become known.
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(list, key);
            // Measuring the cards in view can change the list's height and with it the scroll
            // position, which brings other cards into view. A few rounds let that come to rest.
            for (int i = 0; i < 3; ++i)
                settle(w.backdrop);
            const int row = list->currentRow();
            const QRect r = list->rowRect(row);
            // Maps the row into the scrolled viewport. Part of the card in view is enough, and the
            // check on painted rows makes sure it was really drawn there.
            const QRect shown(list->mapTo(scroll->viewport(), r.topLeft()), r.size());
            QVERIFY2(scroll->viewport()->rect().intersects(shown),
                     qPrintable(QStringLiteral("row %1 at %2..%3, view %4 high")
                                    .arg(row)
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(scroll->viewport()->height())));
            QVERIFY(list->paintedRows().contains(row));
        }
        QCOMPARE(list->currentRow(), size - 1);
    }

    // A long feed's rows are made on the list worker: rows made for a feed that was
    // replaced meanwhile never show, whether the newer one is long (made aside after it)
    // or short (shown at once).
    void longFeedShowsOnlyTheLatestRows_data()
    {
        // The first row replaces a long feed by another long one, the second by one of three
        // notices that needs no worker, and the third also asks for the read tab, where the
        // dismissed notices are.
        QTest::addColumn<int>("newer");
        QTest::addColumn<int>("tab");
        QTest::newRow("newer long feed") << 2600 << 0;
        QTest::newRow("newer short feed") << 3 << 0;
        QTest::newRow("other tab of the long feed") << 2500 << 1;
    }
    void longFeedShowsOnlyTheLatestRows()
    {
        QFETCH(int, newer);
        QFETCH(int, tab);
        // Each fourth notice, starting with the first, is dismissed. Of 2500 that makes 625 read
        // and 1875 active. The ids are the same in each feed made here, so the title's prefix is
        // what tells the feeds apart.
        const auto feed = [](int count, const QString& title) {
            QList<Notice> out;
            for (int i = 0; i < count; ++i) {
                Notice n;
                n.id = QStringLiteral("n%1").arg(i);
                n.title = title + QString::number(i);
                n.dismissed = i % 4 == 0;
                out << n;
            }
            return out;
        };
        // Joins id and title, because the ids alone would be equal for the replaced feed and the
        // newer one.
        const auto idsOf = [](const NoticesModel& model) {
            QStringList ids;
            for (const NoticeRow& r : model.rows())
                ids << r.id + r.title;
            return ids;
        };
        NoticesModel model(false);
        // Checks the model's signals and indexes at each change, so a reset or insert announced
        // wrongly fails even if the final rows are right.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.show(feed(2500, QStringLiteral("first ")), 0, {});
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.rowCount(), 1875);

        // What the newer feed alone shows.
        NoticesModel alone(false);
        alone.show(feed(newer, QStringLiteral("newer ")), tab, {});
        QTRY_VERIFY(!alone.busy());

        // Made after the first feed has shown, so it counts just the showings that follow.
        QSignalSpy shown(&model, &NoticesModel::shown);
        {
            // The worker waits, so the rows for the replaced feed are still to be made.
            auto go = std::make_shared<QSemaphore>();
            // Blocks the worker with a job of its own, so the rows for the next feed stay queued.
            // The semaphore is shared because the job may still be using it when this block is
            // left.
            QuibListFeed::detail::post([go] { go->acquire(); });
            // Releases the worker even when the check below fails and returns early; a worker left
            // waiting would hang whatever uses it next.
            const auto letGo = qScopeGuard([go] { go->release(); });
            model.show(feed(2500, QStringLiteral("replaced ")), 0, {});
            QVERIFY(model.busy());
            // Asked for while the job for the replaced feed has not begun. A short feed shows
            // right here, so the older job finishes later and its result must be thrown away.
            model.show(feed(newer, QStringLiteral("newer ")), tab, {});
        }
        QTRY_VERIFY(!model.busy());
        // Every job given to the worker has run, and its result came back here.
        auto drained = std::make_shared<QSemaphore>();
        // Being posted after them, this job runs when the earlier ones are done. The main thread
        // waits for it and then handles its posted events, which delivers a late result that a
        // model might wrongly accept.
        QuibListFeed::detail::post([drained] { drained->release(); });
        drained->acquire();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(idsOf(model), idsOf(alone));
        QCOMPARE(model.activeCount(), alone.activeCount());
        QCOMPARE(model.readCount(), alone.readCount());
        // One showing for two requests: the replaced feed was never announced, not even briefly
        // before the newer one.
        QCOMPARE(shown.count(), 1);
    }

    // ---- important-notice popup ---------------------------------------------------

    void whichNoticesPopUp_data()
    {
        // A notice pops up when its level is exactly "warn" and it has not been dismissed. Being
        // seen does not stop it, since the popup keeps its own memory of what it has offered.
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("pops");
        QTest::newRow("warn") << "warn" << false << false << true;
        QTest::newRow("warn, already seen") << "warn" << true << false << true;
        QTest::newRow("warn, read") << "warn" << false << true << false;
        // The level is compared as it stands: neither another case nor a longer word that begins
        // the same way counts.
        QTest::newRow("Warn") << "Warn" << false << false << false;
        QTest::newRow("warning") << "warning" << false << false << false;
        QTest::newRow("no level") << "" << false << false << false;
    }
    void whichNoticesPopUp()
    {
        QFETCH(QString, level);
        QFETCH(bool, seen);
        QFETCH(bool, dismissed);
        QFETCH(bool, pops);
        // Loaded before the host is made, so the host must look at the notices the model already
        // has and not wait for a change.
        load({ShownNotice{"x", level, seen, dismissed}});
        QWidget window;
        window.resize(480, 640);
        auto* host = new ImportantNoticeHost(*m_model, &window);
        host->setGeometry(window.rect());
        window.show();
        QCOMPARE(bool(host->card()), pops);
        QCOMPARE(host->isVisible(), pops);
    }

    void popupClosesAndRemembers()
    {
        // Sent with the older one first and dated a month before the default time. The first popup
        // is still the newer notice, so the choice goes by date and not by place in the reply.
        ShownNotice older{"older", "warn"};
        older.at = "2026-11-01T10:00:00Z";
        older.url = "https://quib.example/older";
        ShownNotice newer{"newer", "warn"};
        newer.title = "";
        newer.text = "";
        newer.url = "http://quib.example/plain";
        load({older, newer});
        Window w(new QWidget);
        auto* host = new ImportantNoticeHost(*m_model, &w.backdrop);
        host->setGeometry(w.backdrop.rect());
        w.backdrop.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.backdrop));

        // The newest first: no title gives "Важно", no text no second line, an http link no button.
        QCOMPARE(host->current()->id, QStringLiteral("newer"));
        QCOMPARE(host->cardTitle(), QStringLiteral("Важно"));
        QVERIFY(host->cardText().isEmpty());
        QVERIFY(!host->parts().more);
        QVERIFY(host->parts().ok);
        QVERIFY(host->card()->width() <= 340);
        savePicture(w.backdrop, "notices-popup-plain");

        // Return closes like "Понятно"; the older one takes its place at once.
        QTest::keyClick(&w.backdrop, Qt::Key_Return);
        QCOMPARE(host->current()->id, QStringLiteral("older"));
        QVERIFY(host->parts().more);
        // Closing has two effects: the service is told that this one notice is seen, and its id
        // goes into the stored memory. Both are waited for, as neither has to be finished when the
        // key press returns.
        QTRY_COMPARE(fake().count(Endpoints::noticesSeen), 1);
        QCOMPARE(stringsOf(bodyOf(fake().requests(Endpoints::noticesSeen).last())["ids"]),
                 QStringList({"newer"}));
        QTRY_COMPARE(Prefs::noticePopupShown.value(), QStringList({"newer"}));
        savePicture(w.backdrop, "notices-popup-link");

        // "Подробнее" opens the link and closes; nothing is left, the layer hides.
        host->parts().more->click();
        QCOMPARE(m_opened, QList<QUrl>({QUrl("https://quib.example/older")}));
        // The current notice is gone at once, but the layer may take a moment to hide, hence the
        // waiting check on the next line.
        QVERIFY(!host->current());
        QTRY_VERIFY(!host->isVisible());
        QTRY_COMPARE(Prefs::noticePopupShown.value(), QStringList({"newer", "older"}));

        // A new layer reads the store: neither comes back.
        ImportantNoticeHost again(*m_model);
        QVERIFY(!again.current());
    }

    void backdropClickCloses()
    {
        load({ShownNotice{"x", "warn"}});
        Window w(new QWidget);
        auto* host = new ImportantNoticeHost(*m_model, &w.backdrop);
        host->setGeometry(w.backdrop.rect());
        QVERIFY(QTest::qWaitForWindowExposed(&w.backdrop));
        QVERIFY(host->card());
        // A click on the card itself does not close it.
        QTest::mouseClick(host, Qt::LeftButton, {},
                          host->findChildren<QWidget*>().first()->geometry().center());
        QVERIFY(host->current());
        // A point near the corner of a window 460 wide; popupClosesAndRemembers holds the card to
        // at most 340, so this is outside it.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!host->current());
    }

    // A long text scrolls inside the card: the title and both buttons stay inside a window
    // too short for the whole card, also when the window shrinks under a card on screen.
    void longNoticeKeepsTitleAndButtonsInView_data()
    {
        // The window is opened at the first size and then resized to the second. In two rows they
        // are equal, and in the last a card laid out for 900 must fit into 560 afterwards.
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("size");
        QTest::newRow("560 high") << QSize(440, 560) << QSize(440, 560);
        QTest::newRow("narrow") << QSize(320, 480) << QSize(320, 480);
        QTest::newRow("shrinks while shown") << QSize(440, 900) << QSize(440, 560);
    }
    void longNoticeKeepsTitleAndButtonsInView()
    {
        QFETCH(QSize, first);
        QFETCH(QSize, size);
        ShownNotice notice{"long", "warn"};
        notice.title = "Плановые работы на серверах";
        notice.url = "https://quib.example/works";
        notice.text.clear();
        // Repeats the sentence until the text has at least 3200 characters, far more than any of
        // these windows can show at once.
        while (notice.text.size() < 3200)
            notice.text += "Сервисы будут недоступны короткое время, подключение вернётся само. ";
        load({notice});
        Window w(new QWidget, first);
        auto* host = new ImportantNoticeHost(*m_model, &w.backdrop);
        host->setGeometry(w.backdrop.rect());
        QVERIFY(QTest::qWaitForWindowExposed(&w.backdrop));
        w.backdrop.resize(size);
        // The host is not in a layout, so it does not follow the backdrop by itself and must be
        // given the new rectangle.
        host->setGeometry(w.backdrop.rect());
        settle(w.backdrop);

        QWidget* card = host->card();
        QVERIFY(card);
        // The whole of the part has to lie within the host, not just a piece of it. It compares
        // rectangles and says nothing of clipping by a scroll area in between.
        const auto inView = [host](const QWidget* part) {
            return host->rect().contains(QRect(part->mapTo(host, QPoint()), part->size()));
        };
        QVERIFY(inView(card));
        QuibTextLabel* title = nullptr;
        // The card's parts do not include the title label, so it is found by its text. Here the
        // title is short and must stay in place while the text scrolls.
        for (auto* label : card->findChildren<QuibTextLabel*>())
            if (label->text() == notice.title)
                title = label;
        QVERIFY(title);
        QVERIFY(inView(title));
        QVERIFY(inView(host->parts().ok));
        QVERIFY(inView(host->parts().more));
        // The rest of the text is there, a scroll away.
        auto* scroll = card->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The keys reach it too, from the focused button.
        QTest::keyClick(host->parts().ok, Qt::Key_PageDown);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        QVERIFY(host->current());
        savePicture(w.backdrop,
                    QStringLiteral("notices-popup-long-%1x%2").arg(size.width()).arg(size.height()));
    }

    // A title of some 950 characters in a window 560 high: the card stays inside the window,
    // both buttons with it; the title scrolls with the text.
    void longTitleKeepsButtonsInView_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("with a text") << "Подключение вернётся само.";
        QTest::newRow("title alone") << "";
    }
    void longTitleKeepsButtonsInView()
    {
        QFETCH(QString, text);
        ShownNotice notice{"long-title", "warn"};
        notice.title.clear();
        // Adds whole sentences until there are at least 950 characters, so the title alone is
        // taller than the window. A title kept fixed above the scrolling part would then push the
        // buttons out.
        while (notice.title.size() < 950)
            notice.title += "Плановые работы на серверах в нескольких странах сразу. ";
        notice.text = text;
        notice.url = "https://quib.example/works";
        load({notice});
        Window w(new QWidget, QSize(440, 560));
        ImportantNoticeHost* host = showNotice(w);
        QVERIFY(host);

        QWidget* card = host->card();
        QVERIFY(card);
        const auto inView = [host](const QWidget* part) {
            return host->rect().contains(QRect(part->mapTo(host, QPoint()), part->size()));
        };
        QVERIFY2(inView(card), qPrintable(QStringLiteral("card %1 high").arg(card->height())));
        QVERIFY(inView(host->parts().ok));
        QVERIFY(inView(host->parts().more));
        QCOMPARE(host->cardTitle(), notice.title);
        // The rest of the title is a scroll away, with the text under it.
        auto* scroll = card->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // The scrolling part as a whole is in view: it was made smaller to fit and not merely cut
        // off by the window's edge.
        QVERIFY(inView(scroll));
        savePicture(w.backdrop,
                    QStringLiteral("notices-popup-long-title-%1").arg(text.isEmpty() ? "alone" : "text"));
    }

    // While more of the text follows below the view, its last lines fade towards the edge,
    // also when the lines shown end a paragraph right there; at the end, or when all of it
    // fits, nothing fades.
    void moreTextIsCued_data()
    {
        // Sixty short paragraphs do not fit into the window and two do. The position then decides
        // whether anything follows below the edge.
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("cued");
        QTest::newRow("at the top") << 60 << "top" << true;
        QTest::newRow("a paragraph ends at the edge") << 60 << "paragraph" << true;
        QTest::newRow("at the end") << 60 << "end" << false;
        QTest::newRow("all of it fits") << 2 << "top" << false;
    }
    void moreTextIsCued()
    {
        QFETCH(int, paragraphs);
        QFETCH(QString, where);
        QFETCH(bool, cued);
        ShownNotice notice{"cue", "warn"};
        notice.title = "Плановые работы";
        QStringList lines;
        // One line per paragraph, so each line's bottom is also the end of a paragraph and its
        // place can be computed from the font.
        for (int i = 1; i <= paragraphs; ++i)
            lines << QStringLiteral("Пункт %1.").arg(i);
        notice.text = lines.join(u'\n');
        load({notice});
        Window w(new QWidget, QSize(440, 560));
        ImportantNoticeHost* host = showNotice(w);
        QVERIFY(host);
        auto* scroll = host->card()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        if (where == "end") {
            bar->setValue(bar->maximum());
        } else if (where == "paragraph") {
            // The view's bottom edge on the bottom of a line, which ends a paragraph.
            QWidget* text = nullptr;
            // The title is a text label and the notice's text is not, so among the direct children
            // of the scrolled content this leaves the text's widget.
            for (auto* child : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!qobject_cast<QuibTextLabel*>(child))
                    text = child;
            QVERIFY(text);
            const QFontMetricsF metrics(text->font());
            const double pitch = metrics.height() + metrics.leading();
            const int view = scroll->viewport()->height();
            const int k = int(std::ceil((view - text->y()) / pitch)) + 3;
            // The bottom of line k, less the view's height, is the offset that puts this bottom on
            // the view's edge. With the numbers above and no leading that is 40 + 320 - 300 = 60.
            // The leading is taken off because it lies below the line's own height.
            bar->setValue(int(std::lround(text->y() + k * pitch - metrics.leading())) - view);
            // Strictly between the ends, or this row would merely repeat the top or the end row.
            QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());
        }
        settle(w.backdrop);
        QCOMPARE(bar->maximum() > 0, paragraphs > 2);
        // The cue is an opacity effect on the viewport. When nothing follows below, the effect is
        // absent and not just switched off.
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(scroll->viewport()->graphicsEffect());
        QCOMPARE(bool(fade), cued);
        if (fade)
            QVERIFY(fade->isEnabled());
        savePicture(w.backdrop, QStringLiteral("notices-popup-cue-%1-%2").arg(where).arg(paragraphs));
    }

    // The memory keeps the last 100 ids: after 101 closes the first is offered again.
    void popupMemoryOfHundred()
    {
        // Fills the memory to its limit, with old1 as the oldest entry. Both old1 and fresh are
        // warnings in the feed, and old1 is held back for as long as it is remembered.
        QStringList stored;
        for (int i = 1; i <= 100; ++i)
            stored << QStringLiteral("old%1").arg(i);
        Prefs::noticePopupShown.set(stored);
        load({ShownNotice{"old1", "warn"}, ShownNotice{"fresh", "warn"}});
        ImportantNoticeHost host(*m_model);
        QCOMPARE(host.current()->id, QStringLiteral("fresh"));
        // Closing adds a 101st id, so the oldest is dropped. That oldest is old1, which is still
        // active in the feed and so becomes the current notice right away.
        host.close(*host.current());
        QCOMPARE(host.current()->id, QStringLiteral("old1"));
        QCOMPARE(host.shown().size(), 100);
        QTRY_COMPARE(Prefs::noticePopupShown.value().size(), 100);
        QCOMPARE(Prefs::noticePopupShown.value().first(), QStringLiteral("old2"));
        QCOMPARE(Prefs::noticePopupShown.value().last(), QStringLiteral("fresh"));
    }

    // ---- update-required screen ---------------------------------------------------

    void versionSentence_data()
    {
        // Each row gives the update part of the status, the service's own version and the expected
        // sentence. The general sentence is used as soon as either the present version or the
        // target can't be named.
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        const QString versioned = "Версия %1 больше не поддерживается. Обновите до %2, чтобы подключаться.";
        const QString generic = "Эта версия больше не поддерживается. Обновите QUIB, чтобы подключаться.";
        // The present version is cut at its hyphen, so 1.4.2-beta.3 reads as 1.4.2. The version
        // 9.9 beside it is ignored because the update part names its own.
        QTest::newRow("pre-release") << QByteArray(R"({"current":"1.4.2-beta.3","latest":"1.6.0"})") << "9.9"
                                     << versioned.arg("1.4.2", "1.6.0");
        // The first piece between hyphens that is not empty is used: a leading hyphen leaves an
        // empty piece before rc1, which is passed over. In the next row no piece is left, so the
        // sentence is the general one.
        QTest::newRow("leading hyphen")
            << QByteArray(R"({"current":"-rc1","latest":"2.0"})") << "9.9" << versioned.arg("rc1", "2.0");
        QTest::newRow("only hyphens")
            << QByteArray(R"({"current":"---","latest":"2.0"})") << "9.9" << generic;
        // An empty value is not a missing one: it does not fall back to 9.9 but leads to the
        // general sentence. The next row leaves the key out, and there the service's version is
        // used, cut in the same way.
        QTest::newRow("empty current") << QByteArray(R"({"current":"","latest":"2.0"})") << "9.9" << generic;
        QTest::newRow("no current") << QByteArray(R"({"latest":"2.0"})") << "1.2.3-demo"
                                    << versioned.arg("1.2.3", "2.0");
        // The target is the latest version if it has any text, and the minimum otherwise. The rows
        // after this one show that the latest wins when both are given and that a null minimum
        // counts as none.
        QTest::newRow("empty latest, min") << QByteArray(R"({"current":"1.0","latest":"","min":"2.0.0"})")
                                           << "" << versioned.arg("1.0", "2.0.0");
        QTest::newRow("latest before min")
            << QByteArray(R"({"current":"1.0","latest":"2.1.0","min":"2.0.0"})") << ""
            << versioned.arg("1.0", "2.1.0");
        QTest::newRow("no target") << QByteArray(R"({"current":"1.0","latest":"","min":null})") << ""
                                   << generic;
        QTest::newRow("no update part") << QByteArray() << "1.0" << generic;
    }
    void versionSentence()
    {
        QFETCH(QByteArray, update);
        QFETCH(QString, version);
        QFETCH(QString, text);
        // An empty byte array stands for a status without an update part, which differs from an
        // empty object: the latter is decoded and has its fields unset.
        std::optional<UpdateInfo> info;
        if (!update.isEmpty())
            info = decodeJson<UpdateInfo>(update);
        QCOMPARE(UpdateRequiredView::text(info, version), text);
    }

    void updateLink_data()
    {
        // The button must lead somewhere in each case, so any address that is empty, missing or
        // not https is replaced by the maker's site rather than disabling the button.
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QString>("opened");
        const QString maker = UpdateRequiredView::makerSite;
        QTest::newRow("https") << QByteArray("{\"url\":\"https://quib.example/get\"}")
                               << "https://quib.example/get";
        QTest::newRow("empty") << QByteArray(R"({"url":""})") << maker;
        QTest::newRow("absent") << QByteArray(R"({})") << maker;
        QTest::newRow("http") << QByteArray("{\"url\":\"http://quib.example/get\"}") << maker;
        QTest::newRow("file") << QByteArray("{\"url\":\"file:///etc/passwd\"}") << maker;
        QTest::newRow("no update part") << QByteArray() << maker;
    }
    void updateLink()
    {
        QFETCH(QByteArray, update);
        QFETCH(QString, opened);
        std::optional<UpdateInfo> info;
        if (!update.isEmpty())
            info = decodeJson<UpdateInfo>(update);
        QCOMPARE(UpdateRequiredView::link(info), QUrl(opened));
    }

    void updateScreen()
    {
        // The update part has no "current" here, so the sentence takes the version of the status
        // and cuts it to 2.4.1.
        m_model->feed(QJsonObject{{"version", "2.4.1-demo"},
                                  {"update", QJsonObject{{"required", true},
                                                         {"latest", "2.6.0"},
                                                         {"note", "Новый протокол."},
                                                         {"url", "https://quib.example/get"}}}});
        QVERIFY(m_model->updateRequired());
        auto* view = new UpdateRequiredView(*m_model);
        Window w(view);
        QCOMPARE(
            view->sentence(),
            QStringLiteral("Версия 2.4.1 больше не поддерживается. Обновите до 2.6.0, чтобы подключаться."));
        QCOMPARE(view->note(), QStringLiteral("Новый протокол."));
        // The title is set in the heavy cut of the rounded face, not a thin one standing in.
        auto* title = view->findChild<QLabel*>(QStringLiteral("title"));
        QVERIFY(title);
        // QFontInfo describes the face that was really chosen, whereas the label's font would just
        // repeat what was asked for, even if the family or weight was not available.
        const QFontInfo titleFace(title->font());
        QCOMPARE(titleFace.family(), QStringLiteral("NanumSquareRound"));
        QVERIFY2(titleFace.weight() >= QFont::ExtraBold, qPrintable(titleFace.styleName()));
        savePicture(w.backdrop, "notices-update");
        view->parts().update->click();
        QCOMPARE(m_opened, QList<QUrl>({QUrl("https://quib.example/get")}));

        // An empty note shows no line.
        m_model->feed(QJsonObject{{"update", QJsonObject{{"required", true}, {"note", ""}}}});
        QVERIFY(view->note().isEmpty());

        view->parts().later->click();
        // Putting the update off is remembered by the model, and this makes it stop reporting the
        // update as required although the last status still says so.
        QVERIFY(m_model->updateLater());
        QVERIFY(!m_model->updateRequired());
    }

    // ---- problem report form ---------------------------------------------------

    void sendNeedsText_data()
    {
        // Send is open as soon as one character is not white space. The text itself is not trimmed
        // for this, as the next test shows.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces and breaks") << "  \n\t \n " << false;
        QTest::newRow("one character") << " \n.\n" << true;
    }
    void sendNeedsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        BugReportView view(*m_model);
        view.parts().textField->setPlainText(text);
        QCOMPARE(view.parts().send->isEnabled(), enabled);
        QCOMPARE(view.canSend(), enabled);
    }

    // The body as typed; one request for a double press; the spinner while it runs.
    void sendsExactlyWhatWasTyped()
    {
        fake().on(Endpoints::bugReport,
                  FakeService::Reply::held(FakeService::Reply::json(R"({"sent":true,"id":"QB-77"})")));
        auto* view = new BugReportView(*m_model);
        Window w(view);
        view->parts().textField->setPlainText("  Не подключается \n");
        // The switch starts on, so one click turns the logs off; the body below must then carry
        // false.
        view->parts().logsSwitch->click();
        QVERIFY(!view->logs());
        // Three tries in a row: the first starts the send, the second meets a button already
        // disabled, and the third bypasses the button. The method itself must therefore refuse
        // while a send is running.
        view->parts().send->click();
        view->parts().send->click();
        view->send();
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(view->sending());
        QVERIFY(!view->parts().send->isEnabled());
        QCOMPARE(view->parts().send->text(), QStringLiteral("Отправляю…"));
        QVERIFY(view->parts().send->spinnerShown());
        savePicture(w.backdrop, "notices-report-sending");
        const QJsonObject body = bodyOf(fake().heldRequest(0));
        // Compares the whole object, so a missing key or an extra one fails. The spaces and the
        // line break are still in the text, and an empty contact is sent as an empty string.
        QCOMPARE(
            body,
            QJsonObject(
                {{"text", "  Не подключается \n"}, {"contact", ""}, {"logs", false}, {"dismiss", false}}));
        // Counted just before the reply is let go, so the rise checked below can be put down to
        // the finished send.
        const int statusBefore = fake().count(Endpoints::status);
        fake().release();
        QTRY_VERIFY(view->confirmationShown());
        QCOMPARE(fake().count(Endpoints::bugReport), 1);
        QVERIFY(fake().count(Endpoints::status) > statusBefore);
        QCOMPARE(view->numberLine(), QStringLiteral("Номер обращения: QB-77"));
        savePicture(w.backdrop, "notices-report-sent");
    }

    void replies_data()
    {
        // The optional error keeps two cases apart: none means no error is shown, while an empty
        // string is an error with an empty text. A star stands for any text that is not empty.
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<bool>("confirmation");
        QTest::addColumn<QString>("number");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("statusRefreshed");
        using R = FakeService::Reply;
        const std::optional<QString> none;
        QTest::newRow("sent, no id") << R::json(R"({"sent":true})") << true << "" << none << false << true;
        // When the report was sent, an error in the same reply is ignored: the confirmation shows
        // and no error does.
        QTest::newRow("sent with an error") << R::json(R"({"sent":true,"id":"7","error":"x"})") << true
                                            << "Номер обращения: 7" << none << false << true;
        // The copy button is offered when the service returns a report with some text in it, so
        // the user can pass it on in another way. An empty report, as in the next row, offers
        // none.
        QTest::newRow("refused with report")
            << R::json(R"({"sent":false,"error":"Почта недоступна","report":"R"})") << false << ""
            << std::optional<QString>("Почта недоступна") << true << true;
        QTest::newRow("refused, empty report")
            << R::json(R"({"sent":false,"error":"Нет","report":""})") << false << ""
            << std::optional<QString>("Нет") << false << true;
        QTest::newRow("refused, empty error") << R::json(R"({"sent":false,"error":""})") << false << ""
                                              << std::optional<QString>("") << false << true;
        QTest::newRow("empty object") << R::json("{}") << false << "" << none << false << true;
        // This reply holds no object, so it counts as a failure with the form's own message.
        // Neither this nor the service error refreshes the status, while each reply that could be
        // read does, even a refusal.
        QTest::newRow("null") << R::json("null") << false << "" << std::optional<QString>("*") << false
                              << false;
        QTest::newRow("service error") << R::json(R"({"error":"Служба занята"})", 500) << false << ""
                                       << std::optional<QString>("Служба занята") << false << false;
    }
    void replies()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(bool, confirmation);
        QFETCH(QString, number);
        QFETCH(std::optional<QString>, error);
        QFETCH(bool, copy);
        QFETCH(bool, statusRefreshed);
        fake().on(Endpoints::bugReport, reply);
        auto* view = new BugReportView(*m_model);
        Window w(view);
        view->parts().textField->setPlainText("Сломалось");
        view->parts().contactField->setText("me@example.org");
        const int statusBefore = fake().count(Endpoints::status);
        view->send();
        QTRY_VERIFY(!view->sending());
        QCOMPARE(view->confirmationShown(), confirmation);
        QCOMPARE(view->numberLine(), number);
        if (error && *error == u"*")
            QVERIFY(view->errorShown() && !view->errorShown()->isEmpty());
        else
            QCOMPARE(view->errorShown(), error);
        // Asks whether the button would be visible within the screen, so the result does not
        // depend on the window being exposed yet.
        QCOMPARE(view->parts().copy->isVisibleTo(view), copy);
        QCOMPARE(fake().count(Endpoints::status) > statusBefore, statusRefreshed);
        if (!confirmation) {
            // The form keeps what was typed and can send again.
            QCOMPARE(view->text(), QStringLiteral("Сломалось"));
            QCOMPARE(view->contact(), QStringLiteral("me@example.org"));
            QVERIFY(view->parts().send->isEnabled());
        }
        if (copy) {
            // Drops what was announced before, such as the refusal, so the comparison below sees
            // the words for the copy alone.
            Announcer::shared().clear();
            view->parts().copy->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("R"));
            // The button looks the same after the press: a reader is told it copied.
            QCOMPARE(Announcer::shared().announced(), QStringList{L(QStringLiteral("Скопировано"))});
            savePicture(w.backdrop, "notices-report-refused");
        }
    }

    // Leaving the screen does not stop the send; the status is still refreshed.
    void sendOutlivesTheScreen()
    {
        fake().on(Endpoints::bugReport,
                  FakeService::Reply::held(FakeService::Reply::json(R"({"sent":true})")));
        auto view = std::make_unique<BugReportView>(*m_model);
        view->parts().textField->setPlainText("x");
        view->send();
        QTRY_COMPARE(fake().heldCount(), 1);
        // The screen is destroyed while its request is still held. The code that handles the reply
        // must not touch the screen any more, yet has to go on to refresh the status.
        view.reset();
        const int statusBefore = fake().count(Endpoints::status);
        fake().release();
        QTRY_VERIFY(fake().count(Endpoints::status) > statusBefore);
    }

    // "Готово" pops the screen off the stack that pushed it.
    void doneGoesBack()
    {
        fake().on(Endpoints::bugReport, FakeService::Reply::json(R"({"sent":true})"));
        auto* root = new QWidget;
        // The screen is pushed on a stack with a plain widget as its root, so a depth of 1 at the
        // end means that the form is gone and the root is left.
        NavStack stack(root);
        auto* view = new BugReportView(*m_model);
        stack.push(view);
        stack.show();
        view->parts().textField->setPlainText("x");
        view->send();
        QTRY_VERIFY(view->confirmationShown());
        view->parts().done->click();
        QCOMPARE(stack.depth(), 1);
    }

    // ---- crash banner ------------------------------------------------------------

    void bannerOutcomes_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<QString>("text");
        using R = FakeService::Reply;
        QTest::newRow("sent with id")
            << R::json(R"({"sent":true,"id":"QB-9"})") << "Отчёт отправлен, номер QB-9. Спасибо!";
        // An id that is present but empty still gives the sentence with a number, with nothing in
        // its place. The sentence without a number needs the id to be missing, as in the next row.
        QTest::newRow("sent, empty id")
            << R::json(R"({"sent":true,"id":""})") << "Отчёт отправлен, номер . Спасибо!";
        QTest::newRow("sent, no id") << R::json(R"({"sent":true})") << "Отчёт отправлен. Спасибо!";
        QTest::newRow("sent with an error")
            << R::json(R"({"sent":true,"error":"x"})") << "Отчёт отправлен. Спасибо!";
        QTest::newRow("not sent, no error") << R::json(R"({"sent":false})") << "Не отправилось";
        QTest::newRow("empty object") << R::json("{}") << "Не отправилось";
        QTest::newRow("not sent, error") << R::json(R"({"sent":false,"error":"Нет связи"})") << "Нет связи";
        // An empty error is shown as it came; the general words are used when the reply has no
        // error at all.
        QTest::newRow("not sent, empty error") << R::json(R"({"sent":false,"error":""})") << "";
        QTest::newRow("service error") << R::json(R"({"error":"Служба занята"})", 500) << "Служба занята";
    }
    void bannerOutcomes()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(QString, text);
        // A held copy of the row's reply, so the same outcomes can be checked with the banner
        // caught in the middle of sending.
        FakeService::Reply held = reply;
        held.hold = true;
        fake().on(Endpoints::bugReport, held);
        m_model->feed(QJsonObject{{"crashed", true}});
        auto* banner = new CrashBanner(*m_model);
        Window w(banner, {420, 200});
        QCOMPARE(banner->shownText(), CrashBanner::promptText);
        banner->parts().send->click();
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(!banner->parts().send->isEnabled());
        QVERIFY(!banner->parts().decline->isEnabled());
        QVERIFY(banner->parts().send->spinnerShown());
        // A second press while the first is running: the button is disabled, and the count at the
        // end confirms that one request went out.
        banner->parts().send->click();
        const QJsonObject body = bodyOf(fake().heldRequest(0));
        // The banner has no fields to fill in, so it sends a fixed text with the logs on and
        // "dismiss" false. Declining uses the same route with an empty text and "dismiss" true.
        QCOMPARE(
            body,
            QJsonObject(
                {{"text", CrashBanner::reportText}, {"contact", ""}, {"logs", true}, {"dismiss", false}}));
        fake().release();
        QTRY_VERIFY(banner->result().has_value());
        QCOMPARE(banner->shownText(), text);
        // Once there is an outcome there is nothing left to press, so the text remains without the
        // row of buttons.
        QVERIFY(!banner->parts().buttons->isVisibleTo(banner));
        QCOMPARE(fake().count(Endpoints::bugReport), 1);
    }

    void bannerDeclinesAndLooks()
    {
        // A reply that can't be read, so both attempts to decline fail and the banner has to stay
        // as it was.
        fake().on(Endpoints::bugReport, FakeService::Reply::json("null"));
        m_model->feed(QJsonObject{{"crashed", true}});
        auto* banner = new CrashBanner(*m_model);
        Window w(banner, {420, 200});
        QVERIFY(QTest::qWaitForWindowExposed(&w.backdrop));
        savePicture(w.backdrop, "notices-crash-prompt");
        banner->parts().decline->click();
        // Declining does not lock the button as sending does: a second press goes out as a request
        // of its own, which is why two are expected.
        banner->parts().decline->click();
        QTRY_COMPARE(fake().count(Endpoints::bugReport), 2);
        for (const auto& r : fake().requests(Endpoints::bugReport))
            QCOMPARE(bodyOf(r),
                     QJsonObject({{"text", ""}, {"contact", ""}, {"logs", true}, {"dismiss", true}}));
        QVERIFY(banner->parts().buttons->isVisibleTo(banner));
        QVERIFY(banner->parts().decline->isEnabled());
        // A failed decline is not an outcome to show: the prompt and its buttons remain, and the
        // report can still be sent.
        QVERIFY(!banner->result());

        // A long outcome wraps: the card grows and nothing is cut.
        fake().on(
            Endpoints::bugReport,
            FakeService::Reply::json(
                R"({"sent":false,"error":"Служба не смогла собрать журнал: диск переполнен, освободите место и попробуйте ещё раз позже"})"));
        banner->parts().send->click();
        QTRY_VERIFY(banner->result());
        QCoreApplication::processEvents();
        // Waits until the banner has the height its width calls for. A widget whose height does
        // not depend on its width has nothing to compare, so it passes.
        QTRY_VERIFY(banner->height() >= banner->heightForWidth(banner->width()) ||
                    !banner->hasHeightForWidth());
        savePicture(w.backdrop, "notices-crash-outcome");
    }

    // ---- the whole window on the demo service --------------------------------------

    void demoWindow()
    {
        // Removes the replies set in init, so that the demo service answers instead of the fixed
        // ones.
        fake().clearRoutes();
        DemoOptions states = DemoOptions::healthy();
        states.updateRequired = states.crashed = states.importantNotice = true;
        DemoService demo(fake(), states);
        // The demo's steps take 1 ms here, so the waits below do not depend on its usual pace.
        demo.setStepMs(1);
        // A model of its own rather than the one from init, which has been fed an empty status. It
        // gets its state from the demo service before the window is built, so the window comes up
        // with the update already required.
        auto model = m_f->make<OpenModel>();
        awaitTask(model->refreshStatus());
        MainWindow window(*model, m_f->defaults.store(), m_f->desktop, 900);
        window.resize(520, 820);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        RootView* root = window.root();
        root->finishSplash();

        // The update is required first; the popup waits behind it.
        QTRY_VERIFY(root->updateView());
        // The popup's layer does not exist at all while the update screen is up; putting the
        // update off is what creates it.
        QVERIFY(!root->noticeHost());
        savePicture(window, "notices-demo-update");
        root->updateView()->parts().later->click();
        QTRY_VERIFY(root->noticeHost());
        // The popup needs the notices, so they are loaded here instead of waiting for the window
        // to do it in its own time.
        awaitTask(model->loadNotices());
        QTRY_VERIFY(root->noticeHost()->card());
        QCOMPARE(root->noticeHost()->cardTitle(), QStringLiteral("Плановые работы в ночь на субботу"));
        savePicture(window, "notices-demo-popup");
        root->noticeHost()->parts().ok->click();
        QTRY_VERIFY(!root->noticeHost()->isVisible());

        // Home shows the crash banner and the bell's badge.
        MainTabs* tabs = root->tabs();
        auto* home = qobject_cast<HomeView*>(tabs->stack()->root());
        QVERIFY(home);
        QTRY_VERIFY(home->parts().crash->isShown());
        QTRY_VERIFY(home->parts().bell->badge());
        // The demo feed has three notices and one of them is unread, so this also checks that the
        // badge counts unread ones and not cards.
        QCOMPARE(home->parts().bell->badgeText(), QStringLiteral("1"));
        savePicture(window, "notices-demo-home");

        // The bell opens the notices screen; back closes it and the bell works again.
        QTest::mouseClick(home->parts().bell, Qt::LeftButton);
        QCOMPARE(tabs->stack()->depth(), 2);
        auto* notices = qobject_cast<NoticesView*>(tabs->stack()->top());
        QVERIFY(notices);
        QTRY_COMPARE(model->unreadNotices(), 0);
        QTRY_VERIFY(!home->parts().bell->badge());
        QCOMPARE(cardIds(*notices), QStringList({"demo-maintenance", "demo-login", "demo-servers"}));
        savePicture(window, "notices-demo-list");
        QTest::keyClick(notices, Qt::Key_Escape);
        QCOMPARE(tabs->stack()->depth(), 1);
        // Home keeps a flag for the open notices screen. It has to be cleared when the screen is
        // closed from the stack, or the second press of the bell would find it still set and open
        // nothing.
        QTRY_VERIFY(!home->showNotices());
        QTest::mouseClick(home->parts().bell, Qt::LeftButton);
        QCOMPARE(tabs->stack()->depth(), 2);
        tabs->stack()->pop();

        // Sending the crash report ends the crash; the banner shows its outcome then goes.
        auto* banner = home->findChild<CrashBanner*>();
        QVERIFY(banner);
        banner->parts().send->click();
        QTRY_VERIFY(banner->result());
        QCOMPARE(banner->shownText(), QStringLiteral("Отчёт отправлен, номер QB-51871. Спасибо!"));
        // The outcome must be seen before the banner goes, so the text is checked first and the
        // hiding waited for after it.
        QTRY_VERIFY(!home->parts().crash->isShown());
        // The demo service is a local of this test, while the fake service lives on until cleanup,
        // so the demo's routes are taken out before it goes away.
        fake().clearRoutes();
    }
};

// Supplies the program's main function for this class. The class is declared in a source file and
// has Q_OBJECT, so the generated moc code must be included after it, or the program would not
// link.
QUIB_TEST_MAIN(TestNoticeScreens)
#include "tst_noticescreens.moc"
