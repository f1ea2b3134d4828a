// The support chat with its code row, the LAN proxy screen and the connection doctor
// against the fake service: held replies, a clock the test moves, pauses the test wakes,
// and renders of each screen.

#include "common/fixtures.h"
#include "common/handclock.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "core/l10n.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/navstack.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/quibframeclock.h"
#include "model/testmodel.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/haptics.h"
#include "screen/quibscreen.h"
#include "support/doctorview.h"
#include "support/lanproxyview.h"
#include "support/supportchatview.h"
#include "support/supportcoderow.h"
#include "support/supportmessagebubble.h"
#include "support/supportparts.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using Reply = FakeService::Reply;

// Keeps every pause until the test wakes it; pauses of one length can be woken alone.
struct Pauses
{
    // One pause asked for by the code under test and not yet woken. Its length is the only key by
    // which the test can pick it out, so two pauses of equal length are counted and woken
    // together.
    struct Pause
    {
        std::chrono::milliseconds duration;
        // The rest of the work after the pause. It runs when the test calls Pauses::wake with this
        // pause's length, however much real time has gone by.
        std::function<void()> wake;
    };
    QList<Pause> pending;
    QList<std::chrono::milliseconds> asked;

    // The returned function keeps a pointer to this object, so the Pauses must stay where it is
    // for as long as a chat or an editor may ask for a pause. The QObject argument is ignored: a
    // pause stays in the list even when the screen that asked for it has been deleted, and
    // chatReplyWaitTiming counts on finding it there.
    ScopedWait::Sleeper sleeper()
    {
        return [this](std::chrono::milliseconds d, QObject*, std::function<void()> wake) {
            asked.append(d);
            pending.append({d, std::move(wake)});
        };
    }
    // Counts the pauses still waiting, not those asked for over time. After a wake the number
    // falls and rises again when the woken code asks for its next pause, so waiting for
    // count(poll) to be 1 is how the tests learn that a round has ended.
    int count(std::chrono::milliseconds d) const
    {
        return int(
            std::count_if(pending.begin(), pending.end(), [d](const Pause& p) { return p.duration == d; }));
    }
    // Wakes the pauses of this length and leaves the others. With two polls and one step waiting,
    // wake(poll) runs two functions and keeps the step. Waking a length nobody waits for does
    // nothing.
    void wake(std::chrono::milliseconds d)
    {
        QList<Pause> keep;
        QList<std::function<void()>> due;
        // The loop only sorts; nothing is run yet. A woken function may ask for a new pause at
        // once, and that append would change the list under the loop.
        for (Pause& p : pending)
            (p.duration == d ? due.append(std::move(p.wake)) : keep.append(std::move(p)));
        // Stored before the functions run, so that a pause they ask for lands in the new list.
        // Assigned afterwards, this line would wipe it out and the next wake would find nothing.
        pending = keep;
        for (const auto& w : due)
            w();
    }
};

// The length of the pause between two regular loads of an open chat. It has to equal what the chat
// asks its sleeper for, since count and wake compare lengths exactly.
constexpr std::chrono::milliseconds poll{15000};
// The length of the pause between loads while a sent message waits for its answer. Being different
// from poll, it lets a test move the reply wait on while the regular poll stands still.
constexpr std::chrono::milliseconds step{2500};

// Wraps messages into a chat reply. They are given as objects joined by commas, without the square
// brackets; an empty string gives an empty conversation. chatJson("", true) is
// {"enabled":true,"messages":[],"typing":true}. Text passed as extra goes straight after the
// typing value, so it must start with its own comma.
QByteArray chatJson(const QByteArray& messages, bool typing = false, const QByteArray& extra = {})
{
    // Built from plain pieces: the object's braces open and close in different pieces.
    const QByteArray open = "{\"enabled\":true,\"messages\":[";
    return open + messages + "],\"typing\":" + (typing ? "true" : "false") + extra + '}';
}

// A label's text while it is shown in `in`, else none.
QString shownText(const QWidget* in, const QLabel* label)
{
    // A hidden label keeps its last text, so text() alone could report an error or a code that is
    // no longer on the screen. isVisibleTo asks whether the label would show if `in` did, which
    // does not depend on the window itself being shown.
    return label->isVisibleTo(in) ? label->text() : QString();
}

// Takes a null pointer and a missing subtitle as an empty string, so that a row without its
// subtitle fails a comparison instead of ending the whole run.
QString subtitleOf(const SettingsTexts* texts)
{
    return texts && texts->subtitle() ? texts->subtitle()->text() : QString();
}

// The empty list before there are any results lets callers wait on its size for the first report.
// Callers take first() and last() as the buttons of the first and last failing row. Ask again
// after a repair: a spinner takes the place of a pressed button, so a pointer from before may not
// be the button now shown.
QList<QuibGlassButton*> fixButtons(const DoctorView& view)
{
    const QWidget* results = view.parts().results;
    return results ? results->findChildren<QuibGlassButton*>(QStringLiteral("fix"))
                   : QList<QuibGlassButton*>{};
}

} // namespace

// The tests share one shape: set the fake service's replies, build a view, show it through
// ShownScreen, then wait with the QTRY macros for what the reply brings. A reply set with on()
// stands until it is replaced, so a new one must be set before the pause is woken or the button
// pressed that makes the next request. Held replies freeze the screen in its waiting state until
// release().
class TestSupportScreens : public QObject
{
    Q_OBJECT

    QuietLooks m_looks;
    // Holds the clock, the fake service and the core that the views talk to. It is new for each
    // test, so no reply or request count carries over.
    std::unique_ptr<ModelFixture> m_f;
    // Made from the fixture and declared after it, so that it is also destroyed first when the
    // members go.
    std::unique_ptr<OpenModel> m_model;
    // The views' sleepers point at this member, so it has to outlive them. The screens live inside
    // the test functions, which end before it does.
    Pauses m_pauses;

    FakeService& fake() { return m_f->fake(); }
    // Follows the fixture and its service without a check, so it may be used only between init()
    // and cleanup().
    Core& core() { return *m_f->service.core; }

    // Builds a chat whose time is in the test's hands. The clock and the sleeper are set here,
    // before the view is shown, so that the first pause the screen asks for already lands in
    // m_pauses. The report function builds the page opened from the unavailable state; tests that
    // never press that button leave it empty.
    SupportChatView* chatView(std::function<QWidget*()> report = {})
    {
        auto* view = new SupportChatView(SupportChat::create(core()), std::move(report));
        view->chat()->setTiming(m_f->clock.clock(), m_pauses.sleeper());
        return view;
    }

private Q_SLOTS:
    // Runs before each test, and before each row of a test with data. The fixture has to come
    // first, because the model is made from it.
    void init()
    {
        m_f = std::make_unique<ModelFixture>();
        m_model = m_f->make<OpenModel>();
        // Assigned in place, not made anew, so the member keeps its address. Pauses left by the
        // previous test are dropped without being run.
        m_pauses = Pauses{};
        // The haptics record and the clipboard belong to the whole process. What an earlier test
        // left there would upset checks such as codeRowNeverValid, which expects an empty
        // clipboard and no feedback.
        Haptics::shared().clear();
        QGuiApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // The reverse of init(): the model was made from the fixture and has to go while the
        // fixture still exists.
        m_model.reset();
        m_f.reset();
    }

    // ---- chat -----------------------------------------------------------

    void chatShowsConversation()
    {
        // Three messages with different gaps. The first has a numeric id, tags in its body and an
        // empty time; the second has no id but a proper time; the third has a text id, no role and
        // a time that is no date. The reply is held so that the loading state can be looked at
        // first.
        fake().on(Endpoints::supportChat,
                  Reply::held(Reply::json(
                      chatJson("{\"id\":17,\"role\":\"staff\",\"body\":\"Здравствуйте! <b>не жирный</b> "
                               "https://quib.example/help\",\"at\":\"\"}, {\"role\":\"user\",\"body\":\"У "
                               "меня не работает\",\"at\":\"2026-03-01T09:05:09Z\"}, "
                               "{\"id\":\"a\",\"body\":\"Ответ помощника\",\"at\":\"вчера\"}"))));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        // One held reply means that the request has arrived and its answer is waiting. From here
        // until release() the screen cannot leave its loading state, so the checks below do not
        // race with it.
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(view->parts().spinner->isVisibleTo(view));
        QVERIFY(!view->parts().conversation->isVisibleTo(view));
        // The spinner sits in the middle of the screen's area, also after a resize.
        QWidget* area = view->parts().frame->scroll()->viewport();
        for (const QSize size : {QSize(420, 760), QSize(300, 500)}) {
            shown.frame->resize(size);
            // The resize reaches the layout through events, so they are run before any position is
            // read.
            QCoreApplication::processEvents();
            // Looked up among the direct children of the viewport only. That shows the spinner
            // lies over the visible area and is not inside the scrolled column, where its middle
            // would follow the content's height.
            auto* spinner = area->findChild<SpinnerWheel*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(spinner && spinner->isVisible());
            const QPoint off = spinner->geometry().center() - area->rect().center();
            // QRect::center() rounds to whole pixels: for a width of 420 it gives 209, while the
            // true middle is 209.5. A spinner and an area of different parity can so differ by a
            // pixel on each axis, which makes 2 in all.
            QVERIFY2(off.manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
        }
        shown.frame->resize(QSize(420, 760));
        fake().release();
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        QVERIFY(!view->parts().spinner->isVisibleTo(view));
        QVERIFY(!view->parts().intro->isVisibleTo(view));
        // The button that asks for a person comes with the messages. chatEmptyAndUnavailable
        // expects it hidden while the conversation is empty.
        QVERIFY(view->parts().human->isVisible());
        // Each bubble reads as one string, with its parts joined by a bar: the sender's label, the
        // body and the time line. A part that is absent is left out together with its bar, so a
        // staff message without a time is just label and body.
        const QStringList rows = view->rowsShown();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0),
                 QStringLiteral("Сотрудник QUIB|Здравствуйте! <b>не жирный</b> https://quib.example/help"));
        // Only the start is compared, up to the bar that opens the time line, so the wording of
        // the time itself is not fixed here.
        QVERIFY(rows.at(1).startsWith(QStringLiteral("У меня не работает|"))); // a time line, no label
        // Without a role the message reads as one from support, with the label an assistant gets.
        // Its time cannot be read as a date, so there is no time line and no error either.
        QCOMPARE(rows.at(2), QStringLiteral("Поддержка QUIB|Ответ помощника"));
        // The user's bubble sits on the right, the others on the left.
        const QList<QWidget*> bubbles = view->parts().bubbles;
        QVERIFY(bubbles.at(1)->geometry().right() > bubbles.at(0)->geometry().right());
        QVERIFY(bubbles.at(0)->geometry().left() < bubbles.at(1)->geometry().left());
        shown.save(QStringLiteral("support-chat"));
        checkLaidOut(view->parts().frame->column()->parentWidget());
    }

    // However long a message, its bubble lays out a bounded start; the whole is copied.
    // A word longer than a bubble (a key, a hash, a link) wraps inside it, wherever it
    // must, and copies as it was sent.
    void chatLongWordWrapsInsideItsBubble_data()
    {
        // The window's width, not the bubble's. The rows go from a narrow window, where the word
        // has to wrap into many lines, to a wide one with room to spare, and the checks are the
        // same for each.
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300;
        QTest::newRow("440") << 440;
        QTest::newRow("900") << 900;
    }
    void chatLongWordWrapsInsideItsBubble()
    {
        QFETCH(int, width);
        QString word;
        // 200 letters running through the alphabet, seven times whole and then on to "r", with no
        // blank or hyphen at which a line could break. The only way to fit it is to wrap in the
        // middle of the word.
        for (int i = 0; i < 200; ++i)
            word += QChar(u'a' + i % 26);
        // Built as JSON objects, not typed out, so that the escaping is left to Qt. The words
        // around the long one make sure that it does not have the bubble to itself.
        const QJsonObject message{{"id", 1}, {"role", "assistant"}, {"body", "Ключ: " + word + " — готово"}};
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(QJsonDocument(message).toJson(QJsonDocument::Compact))));
        auto* view = chatView();
        ShownScreen shown(view, *m_model, QSize(width, 700));
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        // The conversation can be visible before its bubbles have their final sizes, so the layout
        // events are run before anything is measured.
        QCoreApplication::processEvents();
        // value(0) gives null for an empty list, which the check below reports as a plain failure;
        // at(0) would stop the run.
        QWidget* bubble = view->parts().bubbles.value(0);
        QVERIFY(bubble);
        auto* body = bubble->findChild<QTextBrowser*>(QStringLiteral("body"));
        QVERIFY(body);
        QWidget* area = view->parts().frame->scroll()->viewport();
        // The bubble's position is moved into the viewport's coordinates, so that scrolling and
        // nested layouts do not matter. The check that follows covers height as well as width: the
        // whole bubble has to be in view in a window 700 high.
        const QRect inArea(bubble->mapTo(area, QPoint(0, 0)), bubble->size());
        QVERIFY2(area->rect().contains(inArea),
                 qPrintable(QStringLiteral("%1 in %2").arg(inArea.right()).arg(area->width())));
        // geometry() is given in the parent's coordinates and rect() in the bubble's own, so this
        // comparison holds as long as the body is a direct child of the bubble.
        QVERIFY(bubble->rect().contains(body->geometry()));
        // All of the text is laid out inside the body: nothing runs past its edges.
        const QSizeF laidOut = body->document()->size();
        // The document's size is a fraction and the viewport's is whole, so one pixel is allowed
        // for rounding. A wider document would mean text cut off at the edge or a need to scroll
        // inside the bubble.
        QVERIFY2(laidOut.width() <= body->viewport()->width() + 1,
                 qPrintable(QString::number(laidOut.width())));
        QVERIFY2(
            laidOut.height() <= body->viewport()->height() + 1,
            qPrintable(QStringLiteral("%1 in %2").arg(laidOut.height()).arg(body->viewport()->height())));
        // Wrapped lines add nothing to the plain text. Had the word been made breakable by putting
        // invisible characters into it, it would no longer be found here in one piece.
        QVERIFY(body->document()->toPlainText().contains(word));
        shown.save(QStringLiteral("support-chat-long-word-%1").arg(width));
        // Copied the way a reader would do it, from the body's own selection. The clipboard has to
        // hold the message exactly as sent, without line breaks at the places where it wrapped.
        body->selectAll();
        body->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), "Ключ: " + word + " — готово");
    }

    void chatLongMessageShowsItsStart_data()
    {
        QTest::addColumn<QString>("body");
        // True when the message is short enough to be shown as it is, which also means without the
        // button that copies the whole.
        QTest::addColumn<bool>("whole");
        QString words;
        // The "&" and the tags matter: they grow when escaped for rich text, so this row also
        // tests the size of what the label is given. size() counts UTF-16 units, and the loop
        // stops at the first multiple of the phrase that reaches 1,048,576.
        while (words.size() < 1024 * 1024)
            words += QStringLiteral("слово & <b>https://quib.example/x</b> ");
        QString lines;
        for (int i = 0; i < 2000; ++i)
            lines += QStringLiteral("строка %1\n").arg(i);
        QTest::newRow("a usual message") << QStringLiteral("Здравствуйте! https://quib.example/help") << true;
        QTest::newRow("1 MB of words") << words << false;
        // With no blank anywhere, a cut that looks for the end of a word finds none, so the limit
        // on characters has to hold by itself.
        QTest::newRow("1 MB without a blank") << QString(1024 * 1024, u'ж') << false;
        // Each line is short but there are far more of them than a bubble should show, which is
        // what the check on line breaks is for.
        QTest::newRow("2000 short lines") << lines << false;
    }
    void chatLongMessageShowsItsStart()
    {
        QFETCH(QString, body);
        QFETCH(bool, whole);
        const QJsonObject message{{"id", 1}, {"role", "assistant"}, {"body", body}};
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(QJsonDocument(message).toJson(QJsonDocument::Compact))));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        QCOMPARE(view->parts().bubbles.size(), 1);
        QWidget* bubble = view->parts().bubbles.first();
        auto* label = bubble->findChild<QTextBrowser*>(QStringLiteral("body"));
        QVERIFY(label);
        // The bounds are read from the same look the bubbles use by default, so the test follows
        // when they are changed.
        const SupportChatLook look;
        const QString shownText = label->document()->toPlainText();
        auto* copy = bubble->findChild<QAbstractButton*>(QStringLiteral("copyWhole"));
        if (whole) {
            QCOMPARE(shownText, body);
            QVERIFY(!copy);
            return;
        }
        // The start, cut where the bounds say, and what the label is given stays small.
        QVERIFY(shownText.size() <= look.bubbleChars + 1);
        // A text of n lines has n - 1 breaks between them, so "fewer than" is the right
        // comparison: three lines hold two breaks.
        QVERIFY(shownText.count(u'\n') < look.bubbleLines);
        QVERIFY(shownText.endsWith(QChar(0x2026)));
        // Without the ellipsis, the rest has to be the exact beginning of the message. A cut that
        // trimmed or rewrote anything on the way would fail here.
        QVERIFY(body.startsWith(shownText.chopped(1)));
        // Shows that the message was shortened before it reached the label, not just clipped by
        // its height. The factor of 16 leaves room for markup and escapes, such as the five
        // characters of "&amp;" for one "&".
        QVERIFY2(label->toHtml().size() < 16 * look.bubbleChars,
                 qPrintable(QString::number(label->toHtml().size())));
        QVERIFY(copy && copy->isVisibleTo(bubble));
        QCOMPARE(copy->text(), L(SupportMessageBubble::copyText));
        // The button has to copy the message itself and not the shortened text on display, so that
        // nothing is lost by the cut.
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), body);
    }

    // Bubbles stay across changes of the conversation: a new message adds one bubble, a
    // changed one is redrawn in place, a gone one goes, and the echo of a sent text becomes
    // the service's copy of it. Rebuilding them all held the window for each send.
    void chatKeepsBubblesAcrossChanges()
    {
        // Joins the messages with commas and lets chatJson add the brackets, so the order of the
        // list is the order of the conversation.
        const auto messages = [](const QList<QJsonObject>& list) {
            QByteArrayList parts;
            for (const QJsonObject& m : list)
                parts.append(QJsonDocument(m).toJson(QJsonDocument::Compact));
            return chatJson(parts.join(','));
        };
        const QString longBody = QString(3000, u'ж');
        const QJsonObject hello{{"id", 1}, {"role", "assistant"}, {"body", "Привет"}};
        const QJsonObject question{{"id", 2}, {"role", "user"}, {"body", "Вопрос"}};
        const QJsonObject longOne{{"id", 3}, {"role", "staff"}, {"body", longBody}};
        fake().on(Endpoints::supportChat, Reply::json(messages({hello, question, longOne})));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        QCOMPARE(view->parts().bubbles.size(), 3);
        // Guarded pointers, which turn null when their widget is deleted. With plain ones, a new
        // bubble that happened to get a deleted one's address would pass for the old. The index is
        // the order of first appearance: 0 the greeting, 1 the question, 2 the long message and,
        // from further down, 3 the answer.
        QList<QPointer<QWidget>> kept;
        for (QWidget* bubble : view->parts().bubbles)
            kept.append(bubble);
        // Checks that the bubble now at place i is the very widget kept under order[i]. For
        // example same({2, 1, 3}) wants the long message first, then the question, then the
        // answer. More bubbles after those are allowed, which is how a fresh echo passes.
        const auto same = [&](const QList<int>& order) {
            const QList<QWidget*> now = view->parts().bubbles;
            if (now.size() < order.size())
                return false;
            for (qsizetype i = 0; i < order.size(); ++i)
                if (!kept.at(order.at(i)) || now.at(i) != kept.at(order.at(i)))
                    return false;
            return true;
        };

        // One more message, and the question edited: the three bubbles stay.
        const QJsonObject edited{{"id", 2}, {"role", "user"}, {"body", "Вопрос, уточнённый"}};
        const QJsonObject answer{{"id", 4}, {"role", "assistant"}, {"body", "Ответ"}};
        fake().on(Endpoints::supportChat, Reply::json(messages({hello, edited, longOne, answer})));
        // The reply was replaced on the line above, and waking the poll makes the chat load it.
        // The other way round, the load might still get the old conversation.
        m_pauses.wake(poll);
        QTRY_COMPARE(view->parts().bubbles.size(), 4);
        QVERIFY(same({0, 1, 2}));
        // Each body reads by its text, the edited one by its new text.
        const auto bodyName = [&](int i) {
            // The accessible name is set apart from the shown text, so redrawing an edited bubble
            // in place has to renew it too. A missing body gives an empty name and fails the
            // comparison.
            auto* body = view->parts().bubbles.at(i)->findChild<QTextBrowser*>(QStringLiteral("body"));
            return body ? body->accessibleName() : QString();
        };
        QCOMPARE(bodyName(0), QStringLiteral("Привет"));
        QCOMPARE(bodyName(1), QStringLiteral("Вопрос, уточнённый"));
        QCOMPARE(view->rowsShown(),
                 (QStringList{QStringLiteral("Поддержка QUIB|Привет"), QStringLiteral("Вопрос, уточнённый"),
                              QStringLiteral("Сотрудник QUIB|") + longBody,
                              QStringLiteral("Поддержка QUIB|Ответ")}));
        // The answer's bubble joins the kept ones as number 3, so that the next change can be
        // checked against all four.
        kept.append(view->parts().bubbles.at(3));
        checkLaidOut(view->parts().frame->column()->parentWidget());

        // The first goes, two swap places, and one changes sides.
        const QJsonObject mine{{"id", 4}, {"role", "user"}, {"body", "Ответ"}};
        // The greeting is left out, the long message moves before the question, and the answer
        // keeps its id 4 while its role turns to user. Identity goes by id, so three of the four
        // bubbles have to survive this.
        fake().on(Endpoints::supportChat, Reply::json(messages({longOne, edited, mine})));
        m_pauses.wake(poll);
        QTRY_COMPARE(view->parts().bubbles.size(), 3);
        QVERIFY(same({2, 1, 3}));
        // Waited for and not compared at once: the bubble leaves the list first, and the widget
        // itself may be deleted on a later turn of the event loop.
        QTRY_VERIFY(kept.at(0).isNull());
        QCOMPARE(view->rowsShown(),
                 (QStringList{QStringLiteral("Сотрудник QUIB|") + longBody,
                              QStringLiteral("Вопрос, уточнённый"), QStringLiteral("Ответ")}));
        QCoreApplication::processEvents();
        const QList<QWidget*> now = view->parts().bubbles;
        QVERIFY(now.at(2)->geometry().right() > now.at(0)->geometry().right());
        // The question and the answer are now both the user's, so their right edges must line up,
        // although the answer's bubble began on the other side.
        QCOMPARE(now.at(2)->geometry().right(), now.at(1)->geometry().right());
        checkLaidOut(view->parts().frame->column()->parentWidget());

        // A send: the echo appears at once and the service's copy of it takes its bubble.
        fake().on(Endpoints::supportSend,
                  Reply::held(Reply::json(R"({"messages":[{"id":7,"role":"user","body":"Ещё вопрос"}]})")));
        // The reply to this send is held, so the new bubble can come only from the echo the chat
        // makes itself.
        view->parts().field->setPlainText(QStringLiteral("Ещё вопрос"));
        view->send();
        QTRY_COMPARE(view->parts().bubbles.size(), 4);
        QVERIFY(same({2, 1, 3}));
        const QPointer<QWidget> echo = view->parts().bubbles.at(3);
        QTRY_COMPARE(fake().heldCount(), 1);
        fake().release();
        // The echo has no id from the service. The last message carrying "7" is therefore the sign
        // that the reply has been taken in; the numeric id of the reply is kept as text.
        QTRY_VERIFY(view->chat()->messages().constLast().id == QStringLiteral("7"));
        QCOMPARE(view->parts().bubbles.size(), 4);
        QVERIFY(same({2, 1, 3}));
        // The same widget as before the reply. Had the echo been removed and the service's copy
        // added, the count would still be 4 but this pointer would differ.
        QCOMPARE(view->parts().bubbles.at(3), echo.data());
        QCOMPARE(view->rowsShown().constLast(), QStringLiteral("Ещё вопрос"));
    }

    void chatEmptyAndUnavailable()
    {
        fake().on(Endpoints::supportChat, Reply::json(R"({"error":"down"})", 500));
        // Collects each page the function builds, so that the test can tell how often it was
        // called and which widget was pushed. Declared before the screen, it is still there
        // whenever the view calls the function that refers to it.
        QList<QWidget*> reports;
        auto* view = chatView([&reports] {
            auto* w = new QWidget;
            w->setLayout(new QVBoxLayout);
            reports.append(w);
            return w;
        });
        // The report page is pushed onto the stack around the view, so this test needs a real one;
        // the other chat tests show the view alone.
        auto* stack = new NavStack(view);
        ShownScreen shown(stack, *m_model);
        QTRY_VERIFY(view->parts().unavailable->isVisibleTo(view));
        shown.save(QStringLiteral("support-chat-unavailable"));
        // The poll goes on; once the chat answers, the (empty) conversation shows.
        fake().on(Endpoints::supportChat, Reply::json(chatJson("")));
        QCOMPARE(m_pauses.count(poll), 1);
        m_pauses.wake(poll);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        QVERIFY(view->parts().intro->isVisibleTo(view));
        QVERIFY(!view->parts().human->isVisible());
        shown.save(QStringLiteral("support-chat-empty"));
        // Failing later changes nothing; a load with enabled false brings the report back.
        fake().on(Endpoints::supportChat, Reply::json("{}", 500));
        // Waits until the successful load is over and the next pause has been asked for. Only then
        // does a wake lead to a load that gets the failing reply set above.
        QTRY_COMPARE(m_pauses.count(poll), 1);
        m_pauses.wake(poll);
        // A new pause means that the failed load has ended. Checked before this, the conversation
        // would still be there simply because nothing had happened yet.
        QTRY_COMPARE(m_pauses.count(poll), 1);
        QVERIFY(view->parts().conversation->isVisibleTo(view));
        // The request itself succeeds here. It is the false "enabled" that takes the conversation
        // away, where the error 500 before it did not.
        fake().on(Endpoints::supportChat, Reply::json(R"({"enabled":false,"messages":[]})"));
        m_pauses.wake(poll);
        QTRY_VERIFY(view->parts().unavailable->isVisibleTo(view));
        QTest::mouseClick(view->parts().report, Qt::LeftButton);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(stack->top(), reports.first());
        // The flag follows the page: set while the report is on the stack and cleared after the
        // pop, which the last line waits for.
        QVERIFY(view->parts().reportOpen);
        QVERIFY(stack->pop());
        QTRY_VERIFY(!view->parts().reportOpen);
    }

    void chatDraftRules()
    {
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(R"({"id":1,"role":"assistant","body":"Привет"})")));
        // Held, so that the waiting state after the send lasts for the rest of the test.
        fake().on(Endpoints::supportSend, Reply::held(Reply::json(R"({"messages":[]})")));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        // Tab leaves the field instead of typing a tab; the reader hears the prompt and how to send.
        view->parts().field->setPlainText(QStringLiteral("a"));
        // With the cursor at the end, a Tab that was typed into the field would show as an extra
        // character after the "a".
        view->parts().field->moveCursor(QTextCursor::End);
        QTest::keyClick(view->parts().field, Qt::Key_Tab);
        QCOMPARE(view->parts().field->toPlainText(), QStringLiteral("a"));
        QCOMPARE(view->parts().field->accessibleName(), QStringLiteral("Сообщение"));
        QVERIFY(view->parts().field->accessibleDescription().contains(u"Ctrl+Enter"));

        // Blanks, line breaks and tabs alone count as no message. The button is switched off and
        // drawn at half strength.
        view->parts().field->setPlainText(QStringLiteral(" \n\t "));
        QVERIFY(!view->parts().send->isEnabled());
        QCOMPARE(view->parts().send->shownOpacity(), 0.5);
        view->parts().field->setFocus();
        // The shortcut does not pass through the disabled button, so the send itself has to refuse
        // an empty draft as well.
        QTest::keyClick(view->parts().field, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(fake().count(Endpoints::supportSend), 0);

        view->parts().field->setPlainText(QStringLiteral("  нужна помощь \n"));
        QVERIFY(view->parts().send->isEnabled());
        QCOMPARE(view->parts().send->shownOpacity(), 1.0);
        QTest::keyClick(view->parts().field, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(fake().heldCount(), 1);
        // The text goes out without the blanks around it: "  нужна помощь \n" is sent as "нужна
        // помощь". Inside the text nothing is changed.
        QCOMPARE(bodyOf(fake().heldRequest(0)), (QJsonObject{{"text", "нужна помощь"}}));
        QCOMPARE(view->parts().field->toPlainText(), QString());
        // The echo may carry a time line after a bar, so only the part before the first bar is
        // compared.
        QCOMPARE(view->rowsShown().last().section(u'|', 0, 0), QStringLiteral("нужна помощь"));
        QVERIFY(view->parts().typing->isVisibleTo(view));
        QVERIFY(!view->parts().send->isEnabled()); // waiting
        shown.save(QStringLiteral("support-chat-waiting"));
        checkLaidOut(view->parts().frame->column()->parentWidget());

        // The regular poll sends nothing while the reply wait runs.
        const int loads = fake().count(Endpoints::supportChat);
        m_pauses.wake(poll);
        // The poll asks for its next pause although it loaded nothing, which shows that it was
        // passed over and not ended. The unchanged number of loads then means a skipped round and
        // not a slow one.
        QTRY_COMPARE(m_pauses.count(poll), 1);
        QCOMPARE(fake().count(Endpoints::supportChat), loads);
    }

    // "Отправить" is a Tab stop after the field while it can send, and only then; pressed,
    // it sends and the keyboard goes back to the field for the next message.
    void chatSendIsATabStopWhileItCanSend_data()
    {
        QTest::addColumn<QString>("draft");
        // Whether Tab from the field should land on the send button with this draft.
        QTest::addColumn<bool>("stop");
        QTest::newRow("with text") << "нужна помощь" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only blanks") << " \n\t " << false;
    }
    void chatSendIsATabStopWhileItCanSend()
    {
        QFETCH(QString, draft);
        QFETCH(bool, stop);
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(R"({"id":1,"role":"assistant","body":"Привет"})")));
        fake().on(Endpoints::supportSend, Reply::held(Reply::json(R"({"messages":[]})")));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // window is activated and waited for before any focus is compared.
        QApplication::setActiveWindow(shown.frame);
        QVERIFY(QTest::qWaitForWindowActive(shown.frame));
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        QWidget* field = view->parts().field;
        view->parts().field->setPlainText(draft);
        field->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Tab);
        QWidget* send = view->parts().send;
        // One comparison for both outcomes: with text the focus must be on the button, and with an
        // empty or blank draft it must be anywhere else.
        QCOMPARE(QApplication::focusWidget() == send, stop);
        if (!stop)
            return;
        QTest::keyClick(send, Qt::Key_Return);
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(bodyOf(fake().heldRequest(0)), (QJsonObject{{"text", draft}}));
        QVERIFY(!send->isEnabled());
        // The button is disabled once the send has started, and in Qt a disabled widget cannot
        // keep the focus. Without being sent back to the field, the keyboard would end up on some
        // other control.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        fake().release();
    }

    void chatFieldTakesAPasteUpToItsCap_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("paste");
        QTest::addColumn<QString>("after");
        // Counted in UTF-16 units, as QString counts, so a character outside the basic plane takes
        // two of them. Read from the default look so that the rows follow a changed cap.
        const qsizetype cap = SupportChatLook{}.fieldChars;
        const QString megabyte(1024 * 1024, u'a');
        QTest::newRow("a megabyte") << QString() << megabyte << QString(cap, u'a');
        // The draft has 7 units with its blank, which leaves cap - 7 for the paste. The draft is
        // kept whole and the pasted text is what gets cut.
        QTest::newRow("onto a draft")
            << QStringLiteral("привет ") << megabyte << QStringLiteral("привет ") + QString(cap - 7, u'a');
        QTest::newRow("whole when it fits")
            << QStringLiteral("x") << QStringLiteral("abc") << QStringLiteral("xabc");
        // A pair of surrogates whose second half would be past the cap is left out whole.
        QTest::newRow("never half a pair")
            << QString(cap - 1, u'b') << QStringLiteral("😀") << QString(cap - 1, u'b');
        QTest::newRow("into a full field") << QString(cap, u'b') << QStringLiteral("c") << QString(cap, u'b');
    }

    void chatFieldTakesAPasteUpToItsCap()
    {
        // Laid out whole as it lands, a megabyte held the window for most of a minute.
        QFETCH(QString, before);
        QFETCH(QString, paste);
        QFETCH(QString, after);
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(R"({"id":1,"role":"assistant","body":"Привет"})")));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        view->parts().field->setPlainText(before);
        // setPlainText leaves the cursor at the start, and a paste goes in at the cursor. Moved to
        // the end, it lands after the draft, as the expected texts assume.
        view->parts().field->moveCursor(QTextCursor::End);
        view->parts().field->setFocus();
        QGuiApplication::clipboard()->setText(paste);
        // Pasted by the keyboard shortcut, so the text takes the route of a user's paste. The cap
        // has to act there, before the field lays the text out.
        QTest::keyClick(view->parts().field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view->parts().field->toPlainText(), after);
        QVERIFY(view->parts().send->isEnabled());
    }

    void chatFailedSend_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::newRow("field empty") << QString();
        QTest::newRow("new text typed") << QStringLiteral("ещё вопрос");
    }
    void chatFailedSend()
    {
        QFETCH(QString, typedMeanwhile);
        fake().on(Endpoints::supportChat, Reply::json(chatJson("")));
        // Held, so that the test can change the field between the send and its failure.
        fake().on(Endpoints::supportSend, Reply::held(Reply::json(R"({"error":"Чат недоступен"})", 503)));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        view->parts().field->setPlainText(QStringLiteral("первый"));
        view->send();
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(view->rowsShown().size(), 1);
        // Stands for what the user did while the send was under way: nothing in the first row, a
        // new question in the second.
        view->parts().field->setPlainText(typedMeanwhile);
        fake().release();
        QTRY_VERIFY(!view->chat()->waiting());
        // The echo goes when the send fails, so the conversation does not show a message that
        // support never got.
        QCOMPARE(view->rowsShown().size(), 0);
        // The failed text returns to the field only if the field is empty. Newer text is not
        // overwritten: with "ещё вопрос" typed meanwhile, the field still holds just that.
        QCOMPARE(view->parts().field->toPlainText(),
                 typedMeanwhile.isEmpty() ? QStringLiteral("первый") : typedMeanwhile);
        QVERIFY(!shownText(view, view->parts().error).isEmpty());
        QVERIFY(!view->parts().typing->isVisibleTo(view));
        QVERIFY(view->parts().send->isEnabled());
        shown.save(QStringLiteral("support-chat-send-failed"));
    }

    void chatReplyWithTheSendEndsTheWait()
    {
        fake().on(Endpoints::supportChat, Reply::json(chatJson("")));
        // The reply brings the user's message and, after it, an answer. An answer newer than the
        // question is what ends the wait at once.
        fake().on(
            Endpoints::supportSend,
            Reply::json(
                R"({"messages":[{"id":5,"role":"user","body":"вопрос"},{"id":6,"role":"assistant","body":"ответ"}]})"));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        view->parts().field->setPlainText(QStringLiteral("вопрос"));
        view->send();
        QTRY_VERIFY(!view->chat()->waiting());
        QVERIFY(!view->parts().typing->isVisibleTo(view));
        // No pause of the reply wait is left, so no further loads follow from this send.
        QCOMPARE(m_pauses.count(step), 0);
        // Two rows and not three: the service's copy of the question took the place of the echo.
        QCOMPARE(view->rowsShown(),
                 (QStringList{QStringLiteral("вопрос"), QStringLiteral("Поддержка QUIB|ответ")}));
    }

    // A new bubble comes in (scaled and faded) and the typing row fades in and out; the
    // first fill of the conversation and reduced motion show them at once; at rest nothing
    // draws through an effect.
    void chatRowsComeIn_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void chatRowsComeIn()
    {
        QFETCH(bool, reduced);
        // Made before the view, so that its animations run on the hand-moved clock from the start.
        // It also sets whether reduced motion is on, and it has to live until the end of the test.
        const HandClock hand(reduced);
        QuibFrameClock& clock = HandClock::clock();
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(R"({"id":1,"role":"assistant","body":"Привет"})")));
        // The reply repeats message 1, which already has its bubble. Only message 5, which takes
        // over the echo, and message 6 are new.
        fake().on(
            Endpoints::supportSend,
            Reply::held(Reply::json(
                R"({"messages":[{"id":1,"role":"assistant","body":"Привет"},{"id":5,"role":"user","body":"вопрос"},{"id":6,"role":"assistant","body":"ответ"}]})")));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_COMPARE(view->parts().bubbles.size(), 1);
        // The first fill is not animated, even with motion on: the conversation is simply there
        // when it opens.
        QVERIFY(!view->parts().bubbles.at(0)->graphicsEffect());
        QWidget* typing = view->parts().typing;
        QVERIFY(!typing->isVisibleTo(view));

        view->parts().field->setPlainText(QStringLiteral("вопрос"));
        view->send();
        QTRY_COMPARE(view->parts().bubbles.size(), 2);
        QWidget* echo = view->parts().bubbles.at(1);
        QVERIFY(typing->isVisibleTo(view));
        if (reduced) {
            QVERIFY(!echo->graphicsEffect());
            QVERIFY(!typing->graphicsEffect());
        } else {
            QVERIFY(echo->graphicsEffect());
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(typing->graphicsEffect());
            QVERIFY(fade);
            // The clock has not moved since the send, so the fade must still stand exactly at its
            // start.
            QCOMPARE(fade->opacity(), 0.0);
            // A twentieth of a second is enough to leave the start of the fade and too little to
            // reach its end, so any value strictly between the two will do.
            clock.advance(0.05);
            QVERIFY(fade->opacity() > 0.0 && fade->opacity() < 1.0);
        }
        // Two seconds go past the end of both animations. Their effects must then be removed and
        // not merely stand at full strength, because a widget with an effect is painted through an
        // extra buffer.
        clock.advance(2.0);
        QVERIFY(!echo->graphicsEffect());
        QVERIFY(!typing->graphicsEffect());
        QVERIFY(typing->isVisibleTo(view));

        // The answer comes with the send's reply: it comes in, and the typing row fades out.
        QTRY_COMPARE(fake().heldCount(), 1);
        fake().release();
        QTRY_VERIFY(!view->chat()->waiting());
        QCOMPARE(view->parts().bubbles.size(), 3);
        // The answer's bubble is animated only when motion is allowed, so having an effect is the
        // opposite of reduced.
        QCOMPARE(bool(view->parts().bubbles.at(2)->graphicsEffect()), !reduced);
        // With motion the typing row is still visible here, since it is fading out; with reduced
        // motion it has gone at once. The clock moves on below to finish the fade.
        QCOMPARE(typing->isVisibleTo(view), !reduced);
        clock.advance(2.0);
        QVERIFY(!typing->isVisibleTo(view));
        QVERIFY(!typing->graphicsEffect());
        for (QWidget* bubble : view->parts().bubbles)
            QVERIFY(!bubble->graphicsEffect());
    }

    // A reader at the end of a long conversation sees the whole reply once it is in, also
    // when its bubble takes its height after the scroll to the end.
    void chatNewestReplyShowsWhole()
    {
        QByteArray earlier;
        // Thirty messages, enough to overflow the window. Their ids run from 100 to 129, so they
        // do not meet the 5 and 6 of the reply, and each message but the first puts a comma before
        // itself.
        for (int i = 0; i < 30; ++i)
            earlier += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(100 + i) +
                       ",\"role\":\"staff\",\"body\":\"сообщение " + QByteArray::number(i) + "\"}";
        fake().on(Endpoints::supportChat, Reply::json(chatJson(earlier)));
        // Long enough to wrap into several lines in a window 300 wide. A reply of one line would
        // hardly show whether its late height was taken into account.
        const QByteArray reply =
            "Понял. Попробуйте «Проверить и починить» в настройках — обычно это помогает "
            "за минуту, а если нет, напишите, что показала проверка.";
        fake().on(
            Endpoints::supportSend,
            Reply::json(
                R"({"messages":[{"id":5,"role":"user","body":"вопрос"},{"id":6,"role":"assistant","body":")" +
                reply + R"("}]})"));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        shown.frame->resize(QSize(300, 600));
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        QScrollBar* bar = view->parts().frame->scroll()->verticalScrollBar();
        // First makes sure that there is something to scroll, then that the view rests at the end.
        // Both are the starting point of the case; a reader further up would not be at the newest
        // message.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        view->parts().field->setPlainText(QStringLiteral("вопрос"));
        view->send();
        QTRY_VERIFY(!view->chat()->waiting());
        // The thirty earlier messages plus the question and its answer.
        QTRY_COMPARE(view->parts().bubbles.size(), 32);
        // Lets the work queued by the new bubbles run, so that the position measured below is the
        // settled one.
        runPostedWork();
        QWidget* last = view->parts().bubbles.last();
        QWidget* area = view->parts().frame->scroll()->viewport();
        // The last bubble in the viewport's coordinates. If the scroll stopped at the old end, its
        // lower lines would lie below the area, and the message of the check prints by how much.
        const QRect inArea(last->mapTo(area, QPoint(0, 0)), last->size());
        QVERIFY2(area->rect().contains(inArea), qPrintable(QStringLiteral("bubble %1..%2, area %3")
                                                               .arg(inArea.top())
                                                               .arg(inArea.bottom())
                                                               .arg(area->height())));
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The wait loads every 2.5 s while support types, for at most 90 s after the POST,
    // and goes on after the screen has gone.
    void chatReplyWaitTiming()
    {
        fake().on(Endpoints::supportChat, Reply::json(chatJson("")));
        fake().on(Endpoints::supportSend,
                  Reply::json(R"({"messages":[{"id":5,"role":"user","body":"вопрос"}]})"));
        auto* view = chatView();
        // On the heap, so that the test can delete the screen halfway and go on with the chat
        // alone.
        auto* shown = new ShownScreen(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        // The test's own hold on the chat, which keeps it usable after the view has been deleted.
        SupportChat::Ptr chat = view->chat();
        view->parts().field->setPlainText(QStringLiteral("вопрос"));
        view->send();
        // The reply to the send held only the user's own message, so the chat has begun to wait
        // for an answer and asked for its first short pause.
        QTRY_COMPARE(m_pauses.count(step), 1);
        // Support is typing and has already answered: the wait goes on.
        fake().on(
            Endpoints::supportChat,
            Reply::json(chatJson(
                R"({"id":5,"role":"user","body":"вопрос"},{"id":6,"role":"staff","body":"уже"})", true)));
        int loads = fake().count(Endpoints::supportChat);
        // Waking a pause does not move the clock. The two go together here so that the chat sees
        // 2.5 s pass for each step, as it would in real time.
        m_f->clock.advance(2500);
        m_pauses.wake(step);
        QTRY_COMPARE(fake().count(Endpoints::supportChat), loads + 1);
        QTRY_COMPARE(m_pauses.count(step), 1);
        QVERIFY(view->parts().typing->isVisibleTo(view));
        // The answer of staff is already there, but the service still reports typing, and that
        // alone keeps the wait going.
        QVERIFY(chat->lastTyping());

        // The screen goes: its poll stops, the wait does not.
        delete shown;
        // The pause asked for by the poll is still in the list, because nothing but a wake removes
        // it. It is woken now that the screen has gone, and the count of 0 at the end shows that
        // the poll did not ask for another.
        QCOMPARE(m_pauses.count(poll), 1);
        m_pauses.wake(poll);
        // Three more steps without a screen. With the one above, the clock then stands 4 * 2500 =
        // 10,000 ms after the send.
        for (int i = 0; i < 3; ++i) {
            loads = fake().count(Endpoints::supportChat);
            m_f->clock.advance(2500);
            m_pauses.wake(step);
            QTRY_COMPARE(fake().count(Endpoints::supportChat), loads + 1);
            QTRY_COMPARE(m_pauses.count(step), 1);
        }
        QVERIFY(chat->waiting());
        // At 90 s after the POST the wait ends, typing or not.
        m_f->clock.advance(90000 - 4 * 2500);
        // The clock has just been moved by the remaining 80,000 ms, which puts it at exactly
        // 90,000. The limit is reached at that value and not only beyond it.
        loads = fake().count(Endpoints::supportChat);
        m_pauses.wake(step);
        QTRY_VERIFY(!chat->waiting());
        QCOMPARE(fake().count(Endpoints::supportChat), loads + 1); // the load after the last pause
        QCOMPARE(m_pauses.count(step), 0);
        QCOMPARE(m_pauses.count(poll), 0);
    }

    void chatAskHuman()
    {
        fake().on(Endpoints::supportChat,
                  Reply::json(chatJson(R"({"id":1,"role":"assistant","body":"Привет"})")));
        // A queued reply is used once, before the standing one set on the next line. The first
        // press therefore gets "yes" and the second gets the empty object.
        fake().queue(Endpoints::supportHuman, Reply::json(R"({"ok":"yes"})"));
        fake().on(Endpoints::supportHuman, Reply::json("{}"));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().human->isVisible());
        // A reply with a non-boolean "ok" is a failure.
        QTest::mouseClick(view->parts().human, Qt::LeftButton);
        QTRY_VERIFY(!shownText(view, view->parts().error).isEmpty());
        QVERIFY(!view->chat()->askingHuman());
        // After a failure the button stays, so that the user can ask again.
        QVERIFY(view->parts().human->isVisible());

        fake().on(
            Endpoints::supportChat,
            Reply::json(chatJson(
                R"({"id":1,"role":"assistant","body":"Привет"},{"id":2,"role":"staff","body":"Я Анна"})")));
        QTest::mouseClick(view->parts().human, Qt::LeftButton);
        QTRY_VERIFY(!view->chat()->askingHuman());
        // The request carries an empty object as its body. The empty reply to it counts as
        // success: a missing "ok" is fine, while one of the wrong type is not.
        QCOMPARE(bodyOf(fake().requests(Endpoints::supportHuman).last()), QJsonObject{});
        QVERIFY(view->parts().humanDone->isVisibleTo(view));
        QVERIFY(!view->parts().human->isVisible());
        QVERIFY(!shownText(view, view->parts().error).isEmpty()); // only a send clears the error
        // The message from staff is on the screen although no poll was woken, so a successful
        // request for a person loads the conversation by itself.
        QCOMPARE(view->rowsShown().size(), 2);
        shown.save(QStringLiteral("support-chat-human"));
    }

    // ---- support code ---------------------------------------------------

    void codeRowCopiesWithinItsLifetime()
    {
        fake().on(Endpoints::supportChat, Reply::json(chatJson("")));
        // The reply names no lifetime. The steps below show the one then used: the code still
        // counts 599 s after it came and has expired at 600 s.
        fake().on(Endpoints::supportCode, Reply::held(Reply::json(R"({"code":"482913"})")));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        SupportCodeRow* row = view->parts().codeRow;
        QCOMPARE(row->parts().subtitle->text(), QStringLiteral("Нажмите, чтобы получить"));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(row->parts().spinner->isVisibleTo(row));
        fake().release();
        QTRY_COMPARE(shownText(row, row->parts().code), QStringLiteral("482913"));
        QVERIFY(!row->parts().spinner->isVisibleTo(row));
        QCOMPARE(row->parts().subtitle->text(), QStringLiteral("Нажмите, чтобы скопировать · 482913"));
        // The first press only fetches. The code goes to the clipboard on a second press, so the
        // user's own clipboard is not replaced unasked.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        shown.save(QStringLiteral("support-chat-code"));

        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("482913"));
        QCOMPARE(row->parts().subtitle->text(),
                 QStringLiteral("Скопирован — назовите его в Telegram · 482913"));
        QCOMPARE(Haptics::shared().requests(), QList<Haptics::Kind>{Haptics::Kind::success});
        // Again within the lifetime: copied again, no new feedback.
        QGuiApplication::clipboard()->clear();
        // One second short of the lifetime, counted from the fetch, because the clock stood still
        // until now.
        m_f->clock.advance(599'000);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("482913"));
        QCOMPARE(Haptics::shared().requests().size(), 1);
        QCOMPARE(fake().count(Endpoints::supportCode), 1);

        // At 600 s the code has expired: a press fetches a new one and resets the mark.
        m_f->clock.advance(1000);
        // Emptied so that the check after the fetch can tell a new copy from the old one: the
        // press that renews a code must not copy it.
        QGuiApplication::clipboard()->clear();
        // A null lifetime is taken as if none were given, not as a failure, and the 600 s apply
        // again.
        fake().on(Endpoints::supportCode, Reply::json(R"({"code":"111222","expiresIn":null})"));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_COMPARE(shownText(row, row->parts().code), QStringLiteral("111222"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(row->parts().subtitle->text(), QStringLiteral("Нажмите, чтобы скопировать · 111222"));
        // Feedback follows changes of the "copied" mark and not presses. It came once when the
        // code was first copied, not for the second copy, and once more now that the new code has
        // taken the mark back.
        QCOMPARE(Haptics::shared().requests().size(), 2);

        // A failed fetch keeps the code and shows the error.
        m_f->clock.advance(600'000);
        // A reply without a code is a failure even though the request went through.
        fake().on(Endpoints::supportCode, Reply::json(R"({"expiresIn":5})"));
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY(!shownText(view, view->parts().error).isEmpty());
        QCOMPARE(shownText(row, row->parts().code), QStringLiteral("111222"));
        // The old code stays readable, but expired: the press above went for a new one and did not
        // copy this one.
        QCOMPARE(row->parts().subtitle->text(), QStringLiteral("Нажмите, чтобы скопировать · 111222"));
    }

    void codeRowNeverValid_data()
    {
        // Lifetimes that have run out the moment the code arrives. Such a code must never be
        // copied, whatever the number of presses.
        QTest::addColumn<int>("expiresIn");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
    }
    void codeRowNeverValid()
    {
        QFETCH(int, expiresIn);
        fake().on(Endpoints::supportChat, Reply::json(chatJson("")));
        fake().on(Endpoints::supportCode, Reply::json(QByteArray("{\"code\":\"7\",\"expiresIn\":") +
                                                      QByteArray::number(expiresIn) + '}'));
        auto* view = chatView();
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->parts().conversation->isVisibleTo(view));
        // Each press has to fetch anew, so the count of requests grows with i up to 3.
        for (int i = 1; i <= 3; ++i) {
            QTest::mouseClick(view->parts().codeRow, Qt::LeftButton);
            QTRY_COMPARE(fake().count(Endpoints::supportCode), i);
            // Waits for the fetch to end before the next press, so that each press is made on an
            // idle row.
            QTRY_VERIFY(!view->chat()->gettingCode());
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QVERIFY(Haptics::shared().requests().isEmpty());
    }

    // ---- LAN proxy ------------------------------------------------------

    void lanDefaultsAndBrokenBlock()
    {
        // A null block is read like a missing one and gives the defaults: switched off, port 10809
        // and no user name.
        fake().on(Endpoints::settings, Reply::json(R"({"killSwitch":true,"lanProxy":null})"));
        auto* view = new LanProxyView(*m_model, std::make_unique<LanProxyEditor>(core()));
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->editor().loaded().has_value());
        QVERIFY(!view->editor().enabled());
        QCOMPARE(view->parts().port->text(), QStringLiteral("10809"));
        QCOMPARE(view->parts().user->text(), QString());
        QVERIFY(view->parts().save->isEnabled());
        QVERIFY(!view->parts().device->isVisibleTo(view));
        QCOMPARE(subtitleOf(view->parts().toggle->texts()), QStringLiteral("SOCKS5 и HTTP на одном порту"));

        auto* broken = new LanProxyView(*m_model, std::make_unique<LanProxyEditor>(core()));
        // The block is there but has no "pass". It is not filled up with defaults: the load fails
        // as a whole and saving stays off, so the service's settings cannot be overwritten from a
        // form that never knew them.
        fake().on(Endpoints::settings, Reply::json(R"({"lanProxy":{"enabled":true,"port":1,"user":"u"}})"));
        ShownScreen second(broken, *m_model);
        QTRY_VERIFY(broken->editor().error().has_value());
        QVERIFY(!broken->editor().loaded());
        QVERIFY(!broken->parts().save->isEnabled());
    }

    void lanSwitchFillsAndSaves()
    {
        // The user name is only blanks and the password is empty. Both count as unset, so
        // switching on has to fill them.
        fake().on(Endpoints::settings,
                  Reply::json(R"({"lanProxy":{"enabled":false,"port":10809,"user":"   ","pass":""}})"));
        fake().on(Endpoints::settingsWrite, Reply::json(R"({"killSwitch":true})"));
        // With an empty address from the service, the screen shows words in its place, followed by
        // the port.
        m_model->feed(QJsonObject{{"lanAddr", ""}});
        auto* view = new LanProxyView(*m_model, std::make_unique<LanProxyEditor>(core()));
        // The pause that ends "Сохранено" now waits for the test, so that state can be looked at
        // for as long as needed.
        view->editor().setSleeper(m_pauses.sleeper());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->editor().loaded().has_value());
        view->parts().toggle->control()->click();
        QVERIFY(view->editor().enabled());
        QVERIFY(QRegularExpression(QStringLiteral("^quib[0-9]{4}$"))
                    .match(view->parts().user->text())
                    .hasMatch());
        // Ten characters from the small letters without "l" and "o" and the digits without 0 and
        // 1. Those four are easily mistaken for one another when the password is typed on another
        // device.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-km-np-z2-9]{10}$"))
                    .match(view->parts().pass->text())
                    .hasMatch());
        QVERIFY(view->parts().device->isVisibleTo(view));
        // The three fields get blanks around their values on purpose. What is shown and copied
        // keeps them, and the request further down shows which ones are dropped for the service.
        view->parts().port->setText(QStringLiteral(" 8080 "));
        view->parts().user->setText(QStringLiteral(" tv "));
        view->parts().pass->setText(QStringLiteral(" pw "));
        QCOMPARE(subtitleOf(view->parts().toggle->texts()),
                 QStringLiteral("порт  8080  · поднимется с туннелем"));
        QCOMPARE(view->parts().address->text(), QStringLiteral("адрес этого компьютера: 8080 "));
        QCOMPARE(view->parts().credentials->text(), QStringLiteral(" tv   ·   pw "));
        shown.save(QStringLiteral("support-lanproxy-on"));
        checkLaidOut(view->parts().frame->column()->parentWidget());

        view->parts().copy->click();
        // Address, user and password, one to a line and just as shown, blanks included.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("адрес этого компьютера: 8080 \n tv \n pw "));

        QTest::mouseClick(view->parts().save, Qt::LeftButton);
        QTRY_COMPARE(m_pauses.count(LanProxyEditor::savedFor), 1);
        // The port goes out as a number and the user name without its blanks. The password goes
        // out untouched, because a blank can be part of it.
        QCOMPARE(bodyOf(fake().requests(Endpoints::settingsWrite).last()),
                 (QJsonObject{
                     {"lanProxy",
                      QJsonObject{{"enabled", true}, {"port", 8080}, {"user", "tv"}, {"pass", " pw "}}}}));
        // Saving does not tidy the field: the text stays as typed, even though 8080 is what was
        // sent.
        QCOMPARE(view->parts().port->text(), QStringLiteral(" 8080 "));
        QCOMPARE(view->editor().loaded()->port, qint64(8080)); // the reply had no block: the sent one counts
        QCOMPARE(view->parts().save->text(), QStringLiteral("Сохранено"));
        QVERIFY(!view->parts().save->isEnabled());
        m_pauses.wake(LanProxyEditor::savedFor);
        QTRY_COMPARE(view->parts().save->text(), QStringLiteral("Сохранить"));
        QVERIFY(view->parts().save->isEnabled());

        // The address the service gives is shown as it is.
        m_model->feed(QJsonObject{{"lanAddr", "192.168.1.20:10809"}});
        QCOMPARE(view->parts().address->text(), QStringLiteral("192.168.1.20:10809"));

        // Switched off: sent as off, with the names kept.
        view->parts().toggle->control()->click();
        QVERIFY(!view->parts().device->isVisibleTo(view));
        QTest::mouseClick(view->parts().save, Qt::LeftButton);
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 2);
        // toBool(true) makes a missing value count as on, so the check passes only if the request
        // says false outright.
        QVERIFY(!bodyOf(fake().requests(Endpoints::settingsWrite).last())["lanProxy"]
                     .toObject()["enabled"]
                     .toBool(true));
        QCOMPARE(bodyOf(fake().requests(Endpoints::settingsWrite).last())["lanProxy"]
                     .toObject()["user"]
                     .toString(),
                 QStringLiteral("tv"));
    }

    void lanNeverSavesAnOpenProxy_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("refusal");
        // The refusals are taken from the editor, so a new wording does not break the test, while
        // a mix-up of the two reasons does.
        const QString open = LanProxyEditor::openProxyText;
        const QString range = LanProxyEditor::portRangeText;
        // A password that passes, so that in the rows about ports the port is the only thing left
        // to refuse.
        const QString strong = QStringLiteral("k7wq2mzr9p");
        QTest::newRow("no user") << QStringLiteral(" \t") << QStringLiteral("secret") << "1080" << open;
        QTest::newRow("no password") << QStringLiteral("tv") << QString() << "1080" << open;
        // Blanks in a password are kept when it is sent, but a password of nothing else counts as
        // none. The same goes for the user name in the first row.
        QTest::newRow("password of one space")
            << QStringLiteral("tv") << QStringLiteral(" ") << "1080" << open;
        QTest::newRow("password of blanks")
            << QStringLiteral("tv") << QStringLiteral("\t \n") << "1080" << open;
        QTest::newRow("port 0") << QStringLiteral("tv") << strong << "0" << range;
        QTest::newRow("negative port") << QStringLiteral("tv") << strong << "-1" << range;
        // The first value above the valid range; 65535 is the last one within it.
        QTest::newRow("port above 65535") << QStringLiteral("tv") << strong << "65536" << range;
        // 2^63 - 1, the largest number that still fits a 64-bit integer. It is read without
        // trouble, so the range has to be compared before the number is narrowed to a smaller
        // type.
        QTest::newRow("largest 64-bit port")
            << QStringLiteral("tv") << strong << "9223372036854775807" << range;
    }
    void lanNeverSavesAnOpenProxy()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, port);
        QFETCH(QString, refusal);
        fake().on(Endpoints::settings,
                  Reply::json(R"({"lanProxy":{"enabled":true,"port":1080,"user":"a","pass":"b"}})"));
        fake().on(Endpoints::settingsWrite, Reply::json("{}"));
        auto* view = new LanProxyView(*m_model, std::make_unique<LanProxyEditor>(core()));
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->editor().loaded().has_value());
        view->parts().user->setText(user);
        view->parts().pass->setText(pass);
        view->parts().port->setText(port);
        QTest::mouseClick(view->parts().save, Qt::LeftButton);
        QTRY_VERIFY(view->editor().error().has_value());
        QCOMPARE(*view->editor().error(), refusal);
        // The refusal comes before any request: the service never sees these settings.
        QCOMPARE(fake().count(Endpoints::settingsWrite), 0);
        // Saving stays possible, so the user can correct the field and try again.
        QVERIFY(view->parts().save->isEnabled());
        shown.save(QStringLiteral("support-lanproxy-open-refused"));
    }

    void lanWarnsOfAShortPassword()
    {
        fake().on(Endpoints::settings,
                  Reply::json(R"({"lanProxy":{"enabled":true,"port":1,"user":"tv","pass":"pw"}})"));
        fake().on(Endpoints::settingsWrite, Reply::json("{}"));
        auto* view = new LanProxyView(*m_model, std::make_unique<LanProxyEditor>(core()));
        view->editor().setSleeper(m_pauses.sleeper());
        ShownScreen shown(view, *m_model);
        QTRY_VERIFY(view->editor().loaded().has_value());
        // errorLine() is what the screen shows and is worked out from the current values, so the
        // warning is there right after the load, before anything was pressed. error() holds a
        // failure and, as checked below, stays empty here.
        QCOMPARE(view->editor().errorLine(), std::optional(LanProxyEditor::weakPassText));
        // Told, not stopped: the short password and the lowest port are saved as typed.
        QTest::mouseClick(view->parts().save, Qt::LeftButton);
        QTRY_COMPARE(fake().count(Endpoints::settingsWrite), 1);
        QCOMPARE(bodyOf(fake().requests(Endpoints::settingsWrite).last())["lanProxy"]
                     .toObject()["pass"]
                     .toString(),
                 QStringLiteral("pw"));
        QVERIFY(!view->editor().error());
        QCOMPARE(view->editor().errorLine(), std::optional(LanProxyEditor::weakPassText));
        view->parts().pass->setText(QStringLiteral("k7wq2mzr9p"));
        // The warning goes as soon as a longer password is typed, without a save.
        QCOMPARE(view->editor().errorLine(), std::nullopt);
        view->parts().pass->setText(QStringLiteral("pw"));
        view->parts().toggle->control()->click(); // a proxy switched off serves no one
        QCOMPARE(view->editor().errorLine(), std::nullopt);
        // Ends the "saved" pause while the screen still exists, so the editor finishes its save
        // before the test does.
        m_pauses.wake(LanProxyEditor::savedFor);
    }

    // ---- doctor ---------------------------------------------------------

    void doctorReportRows()
    {
        // A reply of null ends the check without a report. The screen then shows no findings and
        // no summary, and the button can be pressed again.
        fake().on(Endpoints::doctor, Reply::held(Reply::json("null")));
        auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(core()));
        ShownScreen shown(view, *m_model);
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(view->parts().spinner->isVisibleTo(view));
        QCOMPARE(subtitleOf(view->parts().checkLabel->texts()), QStringLiteral("Проверяю…"));
        QVERIFY(!view->parts().check->isEnabled());
        fake().release();
        QTRY_VERIFY(!view->doctor().checking());
        QVERIFY(!view->doctor().report());
        QVERIFY(view->parts().findings.isEmpty());
        QCOMPARE(view->parts().summary, QString());

        // One finding of each kind: passed, failed with an action, and failed with only advice.
        // The passed one carries a fix and an action as well, to see that they are left out.
        fake().on(Endpoints::doctor, Reply::json(R"({"summary":"Найдены проблемы","problem":"dns","findings":[
            {"name":"Сеть","ok":true,"detail":"Wi-Fi","fix":"не показывать","action":"net"},
            {"name":"Адреса сайтов","ok":false,"detail":"","fix":"Включите DNS","action":"dns"},
            {"name":"Туннель","ok":false,"fix":"Перезапустите"}]})"));
        QTest::mouseClick(view->parts().check, Qt::LeftButton);
        QTRY_VERIFY(view->doctor().report().has_value());
        QCOMPARE(view->parts().summary, QStringLiteral("Найдены проблемы"));
        QVERIFY(view->parts().summaryRed);
        // Each row reads as state, name, detail, advice and control, joined by bars. The button
        // appears only for a failed finding with an action; without one the last part is empty and
        // the advice stands alone.
        QCOMPARE(view->parts().findings,
                 (QStringList{QStringLiteral("ok|Сеть|Wi-Fi||"),
                              QStringLiteral("fail|Адреса сайтов||Включите DNS|button"),
                              QStringLiteral("fail|Туннель||Перезапустите|")}));
        shown.save(QStringLiteral("support-doctor"));
        checkLaidOut(view->parts().frame->column()->parentWidget());

        // An empty "problem" means that all is well, so the summary loses its red colour. The
        // report before it named "dns" and was red.
        fake().on(Endpoints::doctor, Reply::json(R"({"summary":"Всё хорошо","problem":"","findings":[]})"));
        QTest::mouseClick(view->parts().check, Qt::LeftButton);
        QTRY_COMPARE(view->parts().summary, QStringLiteral("Всё хорошо"));
        QVERIFY(!view->parts().summaryRed);
    }

    void doctorRepairs()
    {
        // Two findings share the action "dns". A repair is known by its action, so starting it
        // from one row marks both as busy.
        fake().on(Endpoints::doctor, Reply::json(R"({"findings":[
            {"name":"DNS","ok":false,"action":"dns"},{"name":"DNS ещё раз","ok":false,"action":"dns"}]})"));
        fake().on(Endpoints::doctorFix, Reply::held(Reply::json("{}")));
        auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(core()));
        ShownScreen shown(view, *m_model);
        QTRY_COMPARE(fixButtons(*view).size(), 2);
        QTest::mouseClick(fixButtons(*view).first(), Qt::LeftButton);
        QTRY_COMPARE(fake().heldCount(), 1);
        // No epoch in the report: 0 is sent. Both rows of that action spin.
        QCOMPARE(bodyOf(fake().heldRequest(0)), (QJsonObject{{"action", "dns"}, {"epoch", 0}}));
        QCOMPARE(view->parts().findings, (QStringList{QStringLiteral("fail|DNS|||spinner"),
                                                      QStringLiteral("fail|DNS ещё раз|||spinner")}));
        // No new check can be started while a repair runs, since its report would replace the rows
        // the repair belongs to.
        QVERIFY(!view->parts().check->isEnabled());
        fake().release();
        QTRY_VERIFY(view->doctor().fixing().isEmpty());
        // The reply did not say that anything was fixed, which counts as "did not help" and not as
        // an error. The note takes its name from the row that was pressed.
        QCOMPARE(shownText(view, view->parts().note), QStringLiteral("DNS: не помогло"));
        QVERIFY(!view->doctor().noteOk());
        QCOMPARE(view->parts().findings.size(), 2); // the report stays

        // Fixed, with the new report.
        fake().on(
            Endpoints::doctorFix,
            Reply::json(
                R"({"fixed":true,"error":"","report":{"epoch":7,"findings":[{"name":"DNS","ok":true}]}})"));
        // The second row is pressed this time, and the note below has to name that one although
        // both rows share the action.
        QTest::mouseClick(fixButtons(*view).last(), Qt::LeftButton);
        QTRY_COMPARE(shownText(view, view->parts().note), QStringLiteral("DNS ещё раз: исправлено"));
        QVERIFY(view->doctor().noteOk());
        // The report sent with the repair's reply replaces the old one whole, so two rows become
        // one without another check.
        QCOMPARE(view->parts().findings, QStringList{QStringLiteral("ok|DNS|||")});
        // value_or(-1) makes a missing epoch fail the comparison instead of reading an empty
        // optional.
        QCOMPARE(view->doctor().report()->epoch.value_or(-1), qint64(7));
        shown.save(QStringLiteral("support-doctor-fixed"));
    }

    void pressedButtonKeepsTheFocus_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::newRow("check") << "check";
        QTest::newRow("repair") << "repair";
    }
    void pressedButtonKeepsTheFocus()
    {
        // Pressed by keyboard, the button is disabled (or replaced by a spinner) while it
        // works: the focus waits in its section, never on "Назад", and comes back to it.
        QFETCH(QString, pressed);
        const bool check = pressed == u"check";
        fake().on(Endpoints::doctor, Reply::json(R"({"summary":"Найдены проблемы","findings":[
            {"name":"DNS","ok":false,"action":"dns"},{"name":"Туннель","ok":false,"action":"tun"}]})"));
        auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(core()));
        ShownScreen shown(view, *m_model);
        QApplication::setActiveWindow(shown.frame);
        QVERIFY(QTest::qWaitForWindowActive(shown.frame));
        QTRY_COMPARE(fixButtons(*view).size(), 2);
        // Set once the first report is in, so that only the press below meets the held replies.
        // The new report names the same repairs, but its summary differs and so shows that it has
        // arrived.
        fake().on(Endpoints::doctor, Reply::held(Reply::json(R"({"summary":"Всё ещё проблемы","findings":[
            {"name":"DNS","ok":false,"action":"dns"},{"name":"Туннель","ok":false,"action":"tun"}]})")));
        fake().on(Endpoints::doctorFix, Reply::held(Reply::json("{}")));
        QWidget* button = check ? static_cast<QWidget*>(view->parts().check) : fixButtons(*view).last();
        // Taken before the press, because the repair's button may be gone afterwards. The name is
        // what links it to the spinner and to the button that comes back.
        const QString name = button->accessibleName();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(!view->parts().check->isEnabled());
        // Waiting inside the section of the check, not on another control; a repair's
        // focus waits on the spinner that took its button's place, named as it and busy.
        if (check) {
            // The focus has to rest on a widget that contains the check button, so the next Tab
            // goes on from the same place on the screen.
            QTRY_VERIFY(QApplication::focusWidget() &&
                        QApplication::focusWidget()->isAncestorOf(view->parts().check));
        } else {
            // Compared with the pressed button by address only, so it does not matter whether that
            // button still exists.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != button &&
                        view->parts().results->isAncestorOf(QApplication::focusWidget()));
            QAccessibleInterface* waiting =
                QAccessible::queryAccessibleInterface(QApplication::focusWidget());
            QCOMPARE(waiting->text(QAccessible::Name), name);
            QVERIFY(waiting->state().busy);
        }
        fake().release();
        QTRY_VERIFY(!view->doctor().checking() && view->doctor().fixing().isEmpty());
        QTRY_VERIFY(QApplication::focusWidget());
        // Compared by name, which serves both cases: the check button is the same widget as
        // before, while a repair's button may be a new one in the same place.
        QCOMPARE(QApplication::focusWidget()->accessibleName(), name);
        if (check)
            QCOMPARE(
                QAccessible::queryAccessibleInterface(view->parts().check)->text(QAccessible::Description),
                QStringLiteral("Всё ещё проблемы"));
        else
            QCOMPARE(QApplication::focusWidget(), fixButtons(*view).last());
    }

    void doctorTabFollowsTheScreen()
    {
        // As the settings screen pushes it: built alone, given its back bar, then pushed
        // into a window whose own controls (the tab bar) came first; the repairs arrive
        // with the report later. Tab walks the screen from the top: "Назад", the check,
        // then each repair, and only then leaves the screen.
        fake().on(Endpoints::doctor, Reply::json(R"({"findings":[
            {"name":"DNS","ok":false,"action":"dns"},{"name":"Туннель","ok":false,"action":"tun"}]})"));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* root = new QWidget;
        auto* rootColumn = new QVBoxLayout(root);
        // This button lies on the page that the doctor will cover. It is not among the expected
        // stops, so Tab must not reach a page further down the stack.
        rootColumn->addWidget(new QuibPlainButton(QStringLiteral("Проверить и починить")));
        auto* stack = new NavStack(root);
        column->addWidget(stack);
        auto* tab = new QuibPlainButton(QStringLiteral("Настройки"));
        column->addWidget(tab);
        window.resize(420, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(core()));
        // The bar is added after the view is built and before it is pushed, as on the settings
        // screen. Its place in the Tab order therefore cannot simply follow the order in which the
        // widgets were made.
        QuibBackBar* bar = quibBack(view, [stack] { stack->pop(); });
        stack->push(view);
        QTRY_COMPARE(fixButtons(*view).size(), 2);
        bar->button()->setFocus(Qt::TabFocusReason);
        // The full round from "Назад": the check, the two repairs, the tab bar of the window, and
        // back to where it began. Five presses of Tab give five stops.
        const QList<QWidget*> expected{view->parts().check, fixButtons(*view).first(),
                                       fixButtons(*view).last(), tab, bar->button()};
        QList<QWidget*> stops;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The key goes to whatever has the focus at that moment, so each step starts from the
            // stop before it. One wrong stop shifts the rest of the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << QApplication::focusWidget();
        }
        QCOMPARE(stops, expected);
    }

    void lanSaveIsHeard()
    {
        // Saved by keyboard, the button waits disabled as "Сохранено": the focus stays by
        // it (not on the switch) and the outcome is announced.
        fake().on(
            Endpoints::settings,
            Reply::json(R"({"lanProxy":{"enabled":true,"port":10809,"user":"tv","pass":"pw-long-enough"}})"));
        fake().on(Endpoints::settingsWrite, Reply::json(R"({"killSwitch":true})"));
        auto* view = new LanProxyView(*m_model, std::make_unique<LanProxyEditor>(core()));
        view->editor().setSleeper(m_pauses.sleeper());
        ShownScreen shown(view, *m_model);
        QApplication::setActiveWindow(shown.frame);
        QVERIFY(QTest::qWaitForWindowActive(shown.frame));
        QTRY_VERIFY(view->editor().loaded().has_value());
        view->parts().port->setText(QStringLiteral("8080"));
        QVERIFY(view->parts().save->isEnabled());
        // Drops what was announced while the screen loaded, so that the check below can only be
        // met by this save.
        Announcer::shared().clear();
        view->parts().save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view->parts().save, Qt::Key_Space);
        QTRY_COMPARE(m_pauses.count(LanProxyEditor::savedFor), 1);
        QVERIFY(!view->parts().save->isEnabled());
        QVERIFY(Announcer::shared().announced().contains(QStringLiteral("Сохранено")));
        // While the button is disabled the focus waits on something around it. After the pause it
        // must be on the button again, as the last line checks.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->isAncestorOf(view->parts().save));
        QVERIFY(!view->parts().toggle->isAncestorOf(QApplication::focusWidget()));
        m_pauses.wake(LanProxyEditor::savedFor);
        QTRY_VERIFY(view->parts().save->isEnabled());
        QCOMPARE(QApplication::focusWidget(), view->parts().save);
    }

    void doctorConflictChecksAgain_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("conflict");
        // A repair can be refused because the state has changed since the report. That is
        // recognised either by status 409 or by the text of the error; this row has only the
        // status.
        QTest::newRow("409 without text") << QByteArray("{}") << 409 << true;
        // Here the status is an ordinary 500 and the text alone decides. The capitals show that
        // the word is found whatever its case.
        QTest::newRow("changed text") << QByteArray(R"({"error":"Состояние ИЗМЕНИЛОСЬ"})") << 500 << true;
        QTest::newRow("other failure") << QByteArray(R"({"error":"boom"})") << 500 << false;
    }
    void doctorConflictChecksAgain()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, conflict);
        fake().on(Endpoints::doctor,
                  Reply::json(R"({"epoch":3,"findings":[{"name":"DNS","ok":false,"action":"dns"}]})"));
        fake().on(Endpoints::doctorFix, Reply::json(reply, status));
        auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(core()));
        ShownScreen shown(view, *m_model);
        QTRY_COMPARE(fixButtons(*view).size(), 1);
        // Replaced after the first report has come, so that a conflict runs into the held reply
        // and its intermediate state can be seen.
        fake().on(Endpoints::doctor,
                  Reply::held(Reply::json(R"({"epoch":4,"findings":[{"name":"DNS","ok":true}]})")));
        QTest::mouseClick(fixButtons(*view).first(), Qt::LeftButton);
        QTRY_COMPARE(fake().count(Endpoints::doctorFix), 1);
        // The epoch of the report goes back with the repair, which lets the service tell that the
        // report is out of date.
        QCOMPARE(bodyOf(fake().requests(Endpoints::doctorFix).first())["epoch"].toInteger(), qint64(3));
        if (!conflict) {
            QTRY_VERIFY(view->doctor().error().has_value());
            QVERIFY(view->doctor().fixing().isEmpty());
            // An ordinary failure is shown and left at that: one check in all, and the old report
            // stays on the screen.
            QCOMPARE(fake().count(Endpoints::doctor), 1);
            QCOMPARE(view->parts().findings.size(), 1);
            return;
        }
        // Nothing was pressed for this request: the conflict started the new check by itself.
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(view->parts().error->text(), ConnectionDoctor::changedText);
        QVERIFY(view->parts().spinner->isVisibleTo(view));
        shown.save(QStringLiteral("support-doctor-rechecking"));
        fake().release();
        QTRY_VERIFY(!view->doctor().checking());
        // The text about the change is shown only while the new check runs and goes once the fresh
        // report is in.
        QVERIFY(!view->doctor().error());
        QVERIFY(view->doctor().fixing().isEmpty());
        QCOMPARE(view->doctor().report()->epoch.value_or(-1), qint64(4));
        // The repair was never carried out, so there is no note to say whether it helped.
        QCOMPARE(shownText(view, view->parts().note), QString());
    }
};

// Supplies the program's entry point for this class. The include after it brings in the
// meta-object code, which must come after the class because a Q_OBJECT class declared in a source
// file has no header through which to be built.
QUIB_TEST_MAIN(TestSupportScreens)
#include "tst_supportscreens.moc"
