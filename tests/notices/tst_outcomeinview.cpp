// What an action did, or why it failed, shows where the user looks: in a window as tall
// as the main window's largest and in a low one, the outcome lies inside the visible part
// of its screen (its scroll area's viewport, or the screen itself when it is not in one),
// with no scrolling by the user. Each screen is shown as the main window shows it: 440
// wide, above the floating tab bar.

#include "common/fixtures.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "model/testmodel.h"

#include "design/controls/quibglassbutton.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingserror.h"
#include "home/crashbanner.h"
#include "home/homeview.h"
#include "noticeviews/bugreportview.h"
#include "noticeviews/noticesview.h"
#include "platform/urlopener.h"
#include "settings/inviteview.h"
#include "shell/maintabbar.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "support/connectiondoctor.h"
#include "support/doctorview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {
using Reply = FakeService::Reply;

QByteArray outcomeJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The height a screen of the tabs gets in a window `window` tall.
int screenHeight(int window)
{
    // The space around the bar comes from the look and the bar's height from a throwaway tab bar,
    // so a design change moves the tested height too. If these were 10, 50 and 10, a window of 560
    // would leave 490.
    const MainTabsLook tabs;
    return window - tabs.barTop - MainTabBar().sizeHint().height() - tabs.barBottom;
}

// Where `w` shows: inside the viewport of the scroll area it lies in, else inside `screen`.
QString outsideView(QWidget* w, QWidget* screen)
{
    // A null, hidden or flattened widget has no place worth measuring, so callers may pass a part
    // that was never created.
    if (!w || !w->isVisibleTo(screen) || w->height() == 0)
        return QStringLiteral("not shown");
    QWidget* view = screen;
    // Climbs from the parent, so the nearest scroll area wins and a scroll area passed as `w` is
    // not measured against itself.
    for (QWidget* up = w->parentWidget(); up && up != screen; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            view = area->viewport();
            break;
        }
    const QRect at(w->mapTo(view, QPoint()), w->size());
    // The whole rectangle has to fit, so a widget cut off at an edge counts as outside. An empty
    // string means in view; otherwise the text becomes the failure message.
    if (view->rect().contains(at))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
        .arg(QLatin1String(w->metaObject()->className()))
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(view->width())
        .arg(view->height());
}

void scrollToEnd(QWidget* screen)
{
    // The maximum is the one at this moment, so callers run posted work first to let the content
    // take its full height.
    for (auto* area : screen->findChildren<QScrollArea*>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}
} // namespace

// Each row builds one screen at the row's size, brings about the outcome and collects the widgets
// that show it. A common tail then saves a picture and measures each widget with outsideView().
// The model and its fake service are made anew for each row.
class TestOutcomeInView : public QObject
{
    Q_OBJECT

    QuietLooks m_looks;
    std::unique_ptr<ModelFixture> m_f;
    std::unique_ptr<OpenModel> m_model;

    FakeService& fake() { return m_f->fake(); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ModelFixture>();
        m_f->serveStatus();
        m_model = m_f->make<OpenModel>();
        m_model->feed(QJsonObject{});
        // Nothing on the desktop opens a link.
        UrlOpener::setHandler([](const QUrl&) { return false; });
    }
    void cleanup()
    {
        UrlOpener::setHandler({});
        // The model was made from the fixture, so it goes first.
        m_model.reset();
        m_f.reset();
    }

    void outcomeIsInView_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("height");
        // The heights at which the outcome would lie out of view where it is put.
        const int tall = MainWindowLook().maxHeight;
        const int low = 560;
        struct Case
        {
            const char* screen;
            const char* action;
            QList<int> heights;
        };
        // The texts are more than labels: outcomeIsInView() picks its branch by `screen`, and for
        // the doctor by whether `action` ends in "done". Four cases at two heights and two at one
        // give ten rows.
        const QList<Case> cases{
            {"invitation", "share by mail, no mail program", {tall, low}},
            {"notices", "more on the last card, no browser", {tall, low}},
            {"doctor", "repair on the first finding, done", {tall, low}},
            {"doctor", "repair on the first finding, failed", {tall, low}},
            {"problem report", "send, refused", {low}},
            {"home", "crash banner comes in", {low}},
        };
        for (const Case& c : cases)
            for (const int height : c.heights)
                QTest::addRow("%s: %s, %d", c.screen, c.action, height)
                    << QString::fromLatin1(c.screen) << QString::fromLatin1(c.action) << height;
    }
    void outcomeIsInView()
    {
        QFETCH(QString, screen);
        QFETCH(QString, action);
        QFETCH(int, height);
        const QSize size(MainWindowLook().width, screenHeight(height));
        // Local owners, so the screen is destroyed when the function returns, also on a failed
        // check, before cleanup() releases the model it refers to.
        std::unique_ptr<ShownScreen> shown;
        std::unique_ptr<QWidget> window;
        QWidget* frame = nullptr;
        // What must be in view; the first is the outcome, the rest what goes with it.
        QList<QWidget*> outcome;

        if (screen == u"invitation") {
            fake().on(Endpoints::referral,
                      Reply::json(outcomeJson(QJsonObject{{"url", "https://quib.example/r/AB12"},
                                                          {"code", "AB12"},
                                                          {"invited", 3},
                                                          {"activated", 1},
                                                          {"reward", "Месяц бесплатно за каждого друга"},
                                                          {"terms", "https://quib.example/terms"}})));
            auto* view = new InviteView(*m_f->service.core);
            shown = std::make_unique<ShownScreen>(view, *m_model, size);
            frame = shown->frame;
            // The share button exists only once the referral reply has been turned into the block.
            QTRY_VERIFY(view->parts().share);
            // Every load the showing started is in: none rebuilds the block after the press.
            QTRY_COMPARE(m_f->service.core->openExchanges(), 0);
            runPostedWork();
            view->parts().share->click();
            QVERIFY(view->parts().shareMenu);
            // Emitting the signal stands in for a choice in the popup. The link handler from
            // init() returns false, which plays the missing mail program.
            Q_EMIT view->parts().shareMenu->picked(QStringLiteral("mail"));
            // The list copies the pointer, so the part is read after the pick; if it is still
            // null, outsideView() reports it as not shown.
            outcome << view->parts().shareFailure;
        } else if (screen == u"notices") {
            QJsonArray feed;
            // Enough tall cards to go past the viewport, so the last one is reached only by
            // scrolling.
            for (int i = 0; i < 12; ++i)
                feed << QJsonObject{{"id", QStringLiteral("n%1").arg(i)},
                                    {"at", "2026-12-01T10:00:00Z"},
                                    {"title", QStringLiteral("Новость %1").arg(i)},
                                    {"text", "Текст новости в две строки,\nчтобы карточка была выше"},
                                    {"seen", true},
                                    {"url", QStringLiteral("https://quib.example/news?id=%1").arg(i)}};
            fake().on(Endpoints::notices, Reply::json(outcomeJson(QJsonObject{{"notices", feed}})));
            fake().on("POST", QStringLiteral("/api/notices/seen"), Reply::json(R"({"ok":true})"));
            auto* view = new NoticesView(*m_model);
            shown = std::make_unique<ShownScreen>(view, *m_model, size);
            frame = shown->frame;
            QTRY_COMPARE(view->rows().rowCount(), 12);
            runPostedWork();
            // The user scrolls down to the last card and presses its "Подробнее".
            scrollToEnd(frame);
            // Rows count from 0, so 11 is the last of the 12. The handler from init() returns
            // false, so the failure line has to show while the list stands at its end.
            view->openLink(11);
            outcome << view->failureLine();
        } else if (screen == u"doctor") {
            QJsonArray findings;
            // Ten failed findings, each with its own action, give the ten repair buttons counted
            // below and push the end of the list far down.
            for (int i = 0; i < 10; ++i)
                findings << QJsonObject{{"name", QStringLiteral("Проверка %1").arg(i)},
                                        {"ok", false},
                                        {"detail", "Не отвечает"},
                                        {"fix", "Починить можно здесь"},
                                        {"action", QStringLiteral("a%1").arg(i)}};
            fake().on(Endpoints::doctor, Reply::json(outcomeJson(QJsonObject{{"summary", "Найдены проблемы"},
                                                                             {"findings", findings}})));
            if (action.endsWith(u"done"))
                fake().on(Endpoints::doctorFix, Reply::json("{}"));
            else
                fake().on(Endpoints::doctorFix, Reply::json(R"({"error":"Служба занята"})", 500));
            auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(*m_f->service.core));
            shown = std::make_unique<ShownScreen>(view, *m_model, size);
            frame = shown->frame;
            QTRY_VERIFY(view->parts().results && !view->doctor().checking());
            runPostedWork();
            // The first repair, in view as the screen opens; the findings go on below.
            const auto fixes = view->parts().results->findChildren<QuibGlassButton*>(QStringLiteral("fix"));
            QCOMPARE(fixes.size(), 10);
            // Checks the starting point: the user can press this button without scrolling, so the
            // outcome must show from the same position.
            QCOMPARE(outsideView(fixes.first(), frame), QString());
            fixes.first()->click();
            // Waits for the repair and for a check running after it, since either could still
            // change the layout.
            QTRY_VERIFY(view->doctor().fixing().isEmpty() && !view->doctor().checking());
            QTRY_VERIFY(view->doctor().note() || view->doctor().error());
            // The wait above accepts a note or an error; choosing by the action demands the
            // expected one. The casts give both arms of the conditional one type.
            outcome << (action.endsWith(u"done") ? static_cast<QWidget*>(view->parts().note)
                                                 : static_cast<QWidget*>(view->parts().error));
        } else if (screen == u"problem report") {
            // The refusal is in the body, as "sent" false with a text, unlike the doctor's failed
            // repair, which answers with status 500.
            fake().on(Endpoints::bugReport,
                      Reply::json(R"({"sent":false,"error":"Почта недоступна","report":"R"})"));
            auto* view = new BugReportView(*m_model);
            shown = std::make_unique<ShownScreen>(view, *m_model, size);
            frame = shown->frame;
            view->parts().textField->setPlainText(QStringLiteral("Не подключается"));
            runPostedWork();
            // The text is set and laid out first, then the form is scrolled to its end, where the
            // user presses send.
            scrollToEnd(frame);
            view->parts().send->click();
            QTRY_VERIFY(view->errorShown());
            // The error, and the send button for another try under it.
            outcome << view->parts().errorRow << view->parts().send;
        } else if (screen == u"home") {
            // The home screen gets a plain window, which owns it as its parent and serves as the
            // frame to measure against.
            window = std::make_unique<QWidget>();
            auto* home = new HomeView(*m_model, {}, window.get());
            home->resize(size);
            window->resize(size);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            frame = window.get();
            runPostedWork();
            // Fed only after the window is exposed, so the banner has to enter a screen that is
            // already laid out.
            m_model->feed(QJsonObject{{"crashed", true}});
            QTRY_VERIFY(home->findChild<CrashBanner*>());
            auto* banner = home->findChild<CrashBanner*>();
            // Waits until no exchange is open, so a late reply cannot move the banner after it is
            // measured.
            QTRY_COMPARE(m_f->service.core->openExchanges(), 0);
            // Both answers to the banner must be reachable, not just its text.
            outcome << banner->parts().send << banner->parts().decline;
        }
        // Still null if a row names a screen that has no branch above.
        QVERIFY(frame);
        // Lets pending layout work finish before positions are read.
        runPostedWork();
        // With an empty list the loop below would check nothing and the row would pass.
        QVERIFY(!outcome.isEmpty());
        // For the doctor's "repair on the first finding, done" at 560 this gives
        // outcome-doctor-repair-on-the-first-finding-done-560. remove() edits in place, hence the
        // copy of `action`.
        const QString name = QStringLiteral("outcome-%1-%2-%3")
                                 .arg(screen, QString(action).remove(u','), QString::number(height))
                                 .replace(u' ', u'-');
        // Saved before the checks, so a failing row leaves its picture too.
        QVERIFY(frame->grab().save(testOutputDir() + u'/' + name + QStringLiteral(".png")));
        for (QWidget* w : outcome) {
            const QString outside = outsideView(w, frame);
            QVERIFY2(outside.isEmpty(), qPrintable(outside));
        }
    }
};

QUIB_TEST_MAIN(TestOutcomeInView)
#include "tst_outcomeinview.moc"
