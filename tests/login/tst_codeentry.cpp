// The one-time code entry: the input filter, the submission on the sixth digit, the
// refusal, the countdown and the resend, on a clock the test moves.

#include "common/testmain.h"
#include "loginfixture.h"

#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "login/envelopebadge.h"
#include "login/loginmessage.h"
#include "login/logintext.h"
#include "login/otpcells.h"
#include "login/otpview.h"
#include "login/shrinklabel.h"

#include <QAccessible>
#include <QLineEdit>

namespace {
// The objects renamed while a test listens as the bus would.
QList<QObject*> g_codeEntryRenamed;
} // namespace

using Reply = FakeService::Reply;
using OptText = std::optional<QString>;

// Each test runs in the same steps: init() builds a logged-out fixture and model, enter() brings
// up the entry through the real login view, and the test then drives its parts and reads back the
// code, the message and the requests the fake service received. Time moves only when a test calls
// passWaits() or wakes the sleeper, so the seconds are exact.
class TestCodeEntry : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoginFixture> m_f;
    // Built by the fixture and so released before it; being declared after m_f gives the same
    // order if the object is destroyed without cleanup().
    std::unique_ptr<OpenModel> m_model;

    // The screen with a code sent to a padded address and the entry on show.
    OTPView* enter(LoginScreen& s, const QByteArray& reply = R"({"retryAfter":65})")
    {
        // This is the standing answer, so it also serves a later resend unless the test sets
        // another one after enter() returns.
        m_f->fake().on(Endpoints::codeRequest, Reply::json(reply));
        s.view->parts().email->setText(QStringLiteral(" me@mail.ru "));
        s.view->sendCode();
        // A failing Qt Test macro leaves its function with a bare return, which a function
        // returning a pointer cannot contain. The lambda gives the macro a void function to return
        // from.
        [&] { QTRY_VERIFY(s.view->parts().otp && s.view->parts().otp->isVisible()); }();
        return s.view->parts().otp;
    }

    int verifies() const { return m_f->count(Endpoints::codeVerify); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no request
    // count, message or clock value carries over.
    void init()
    {
        m_f = std::make_unique<LoginFixture>();
        m_model = m_f->make<OpenModel>();
        m_model->feed(loggedIn(false));
    }
    void cleanup()
    {
        m_model.reset();
        m_f.reset();
    }

    // Each row pairs the pasted text with the code that must be both shown and sent.
    void pastedCodesSubmitOnce_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("sent");
        // The space is dropped and the digits on both sides of it join into one code.
        QTest::newRow("space in the middle") << "123 456"
                                             << "123456";
        // Digits past the sixth are cut off, and the first six still count as a complete code.
        QTest::newRow("eight digits") << "12345678"
                                      << "123456";
        // Digits of another script are accepted and sent as they are, not turned into ASCII.
        QTest::newRow("other scripts") << "١٢٣٤٥٦"
                                       << "١٢٣٤٥٦";
        // Each of these digits takes two UTF-16 units. Seven are pasted as 14 units and six must
        // remain as 12, so the limit has to count code points; a limit of six QChars would keep
        // only three digits.
        QTest::newRow("outside the BMP") << "𝟙𝟚𝟛𝟜𝟝𝟞𝟟"
                                         << "𝟙𝟚𝟛𝟜𝟝𝟞";
    }
    void pastedCodesSubmitOnce()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, sent);
        m_f->fake().on(Endpoints::codeVerify, m_f->admits());
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s);
        // The whole text arrives in one change, as a paste does, so filter, cut and submission all
        // happen on a single edit.
        otp->parts().cells->field()->setText(pasted);
        QCOMPARE(otp->code(), sent);
        // The last cell is compared by code point. In the row outside the BMP, sent.at(5) would be
        // the second half of the third digit.
        QCOMPARE(otp->parts().cells->cellText(5), codePoints(sent).at(5));
        // The handler from admits() turns the service's status to logged in, so this waits for the
        // full login and not just for the request to leave.
        QTRY_VERIFY(m_model->status().loggedIn);
        const auto requests = m_f->fake().requests(Endpoints::codeVerify);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(bodyOf(requests[0]).value("code").toString(), sent);
        QCOMPARE(bodyOf(requests[0]).value("email").toString(), QStringLiteral("me@mail.ru"));
    }

    void typingFillsTheCellsAndSkipsOtherCharacters()
    {
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s);
        QLineEdit* field = otp->parts().cells->field();
        // The field takes the focus when the entry appears, without a click, and the first cell is
        // the active one.
        QVERIFY(otp->focused());
        QCOMPARE(otp->parts().cells->activeCell(), 0);
        m_model->setMessage(QStringLiteral("Код не подошёл"));
        QTest::keyClicks(field, QStringLiteral("1a2"));
        QCOMPARE(otp->code(), QStringLiteral("12"));
        QCOMPARE(otp->parts().cells->cellText(1), QStringLiteral("2"));
        // Cells count from 0: with "12" in cells 0 and 1, the next digit goes to cell 2. The
        // letter between them took no cell.
        QCOMPARE(otp->parts().cells->activeCell(), 2);
        // A digit clears the message line; a letter changes nothing else.
        QVERIFY(!m_model->message());
        s.save(QStringLiteral("code-entry-midway"));
        QCOMPARE(verifies(), 0);
    }

    // Back in the code by keys, a digit goes after the ones shown, never over them.
    void keysBackIntoTheCodeAddDigits_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab round") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab round") << int(Qt::Key_Backtab);
    }
    void keysBackIntoTheCodeAddDigits()
    {
        QFETCH(int, key);
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s);
        QLineEdit* field = otp->parts().cells->field();
        QTest::keyClicks(field, QStringLiteral("1234"));
        QTest::keyClick(field, Qt::Key(key));
        QVERIFY(!field->hasFocus());
        // The key goes to whichever widget has the focus until it comes round to the field again.
        // The limit of 20 turns a focus chain that never returns into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 20 && !field->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(field->hasFocus());
        // A QLineEdit normally selects its whole text when Tab brings the focus in, and a typed
        // digit would then replace all four. The active cell must be 4, after the filled cells 0
        // to 3, and "5" must make "12345".
        QCOMPARE(otp->parts().cells->activeCell(), 4);
        QTest::keyClicks(field, QStringLiteral("5"));
        QCOMPARE(otp->code(), QStringLiteral("12345"));
        QCOMPARE(verifies(), 0);
    }

    void refusalEmptiesTheCellsAndKeepsTheMessage()
    {
        // The refusal is a successful reply that says loggedIn is false, not an HTTP error.
        m_f->fake().on(Endpoints::codeVerify, Reply::json(R"({"loggedIn":false})"));
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s);
        QLineEdit* field = otp->parts().cells->field();
        QTest::keyClicks(field, QStringLiteral("123456"));
        QTRY_COMPARE(otp->shakes(), 1);
        QCOMPARE(verifies(), 1);
        // The cells are empty and focused again, so a new code can be typed at once, while the
        // message stays on show.
        QVERIFY(otp->code().isEmpty());
        QVERIFY(otp->focused());
        QCOMPARE(otp->parts().cells->activeCell(), 0);
        QCOMPARE(m_model->message(), OptText(AppModel::codeRefusedText));
        QCOMPARE(otp->parts().message->shownText(), AppModel::codeRefusedText);
        QCOMPARE(otp->parts().envelope->bounces(), 1);
        s.save(QStringLiteral("code-entry-refused"));
        // An edit that leaves no digit keeps the message; the next digit clears it.
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(m_model->message(), OptText(AppModel::codeRefusedText));
        QTest::keyClicks(field, QStringLiteral("7"));
        QVERIFY(!m_model->message());
        // A second refusal shakes again; the envelope bounced only the first time.
        QTest::keyClicks(field, QStringLiteral("77777"));
        // The "7" typed above and these five make six digits, which sends a second code and brings
        // the second refusal.
        QTRY_COMPARE(otp->shakes(), 2);
        QCOMPARE(otp->parts().envelope->bounces(), 1);
    }

    void sixthDigitWhileBusyWaits()
    {
        m_f->fake().on(Endpoints::codeVerify, m_f->admits());
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s);
        m_model->setBusy(true);
        // The code is complete but the model is busy, so the digits stay in the cells and no
        // request goes out.
        otp->setCode(QStringLiteral("123456"));
        QCOMPARE(otp->code(), QStringLiteral("123456"));
        m_model->setBusy(false);
        // The end of the busy state does not send the waiting code by itself.
        QCOMPARE(verifies(), 0);
        // Going down to five digits and back to six completes the code anew, and that is what
        // submits it.
        otp->setCode(QStringLiteral("12345"));
        otp->setCode(QStringLiteral("123456"));
        QTRY_COMPARE(verifies(), 1);
    }

    void countdownThenResend()
    {
        // A queued reply is used up before the standing one, so the first request gets 65 seconds
        // although enter() sets "{}" as the standing answer.
        m_f->fake().queue(Endpoints::codeRequest, Reply::json(R"({"retryAfter":65})"));
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s, "{}");
        QCOMPARE(otp->wait(), 65);
        QCOMPARE(otp->resendText(), QStringLiteral("Отправить ещё раз через 1:05"));
        QVERIFY(!otp->parts().resend->isEnabled());
        s.save(QStringLiteral("code-entry-counting"));
        // The countdown asks for one second at a time, and the next wait is asked for only after
        // the previous one wakes.
        QCOMPARE(m_f->timer.asked.size(), 1);
        QCOMPARE(m_f->timer.asked[0], std::chrono::milliseconds(1000));
        // Counting renames nothing: a reader hears the button's one name, the time left
        // as its description when it asks.
        // Qt's own events too (a button's new text): everything that would reach the bus.
        g_codeEntryRenamed.clear();
        QAccessible::setActive(true);
        // The handler is a plain function pointer, so the lambda can capture nothing and writes to
        // the file-level list. The previous handler is put back before the checks, so a failed one
        // cannot leave this one installed.
        const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent* e) {
            if (e->type() == QAccessible::NameChanged)
                g_codeEntryRenamed << e->object();
        });
        QAccessibleInterface* resend = QAccessible::queryAccessibleInterface(otp->parts().resend);
        m_f->passWaits();
        m_f->passWaits();
        QAccessible::installUpdateHandler(before);
        QAccessible::setActive(false);
        // Two waits passed: 65 - 2 = 63 seconds, shown as 1:03.
        QCOMPARE(otp->resendText(), QStringLiteral("Отправить ещё раз через 1:03"));
        QCOMPARE(resend->text(QAccessible::Name), QStringLiteral("Отправить код ещё раз"));
        QCOMPARE(resend->text(QAccessible::Description), QStringLiteral("Отправить ещё раз через 1:03"));
        QVERIFY(!g_codeEntryRenamed.contains(otp->parts().resend));
        // 63 - 54 = 9 seconds, shown with two digits as 0:09. The nine waits after that bring the
        // count to 0, 65 waits in all.
        for (int i = 0; i < 54; ++i)
            m_f->passWaits();
        QCOMPARE(otp->resendText(), QStringLiteral("Отправить ещё раз через 0:09"));
        for (int i = 0; i < 9; ++i)
            m_f->passWaits();
        QCOMPARE(otp->wait(), 0);
        QCOMPARE(otp->resendText(), QStringLiteral("Отправить код ещё раз"));
        QVERIFY(otp->parts().resend->isEnabled());
        // Nothing left to count: no wait runs.
        QVERIFY(m_f->timer.pending.isEmpty());
    }

    // A resend answered without a wait, or with a code already on its way, counts 60 s
    // again, over empty cells.
    void resendCountsAMinuteAgain_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::newRow("no retry time") << Reply::json("{}");
        // An error status with the reason "cooldown" means a code is already on its way, so it
        // restarts the count and leaves no message.
        QTest::newRow("already sent")
            << Reply::json(R"({"error":"код уже отправлен","reason":"cooldown"})", 429);
    }
    void resendCountsAMinuteAgain()
    {
        QFETCH(Reply, reply);
        LoginScreen s(*m_model, *m_f);
        // A wait of one second lets a single passWaits() end the first count and enable the
        // button.
        OTPView* otp = enter(s, R"({"retryAfter":1})");
        m_f->passWaits();
        QCOMPARE(otp->wait(), 0);
        m_f->fake().on(Endpoints::codeRequest, reply);
        otp->setCode(QStringLiteral("12"));
        otp->parts().resend->click();
        QTRY_COMPARE(otp->wait(), 60);
        QVERIFY(otp->code().isEmpty());
        QCOMPARE(otp->resendText(), QStringLiteral("Отправить ещё раз через 1:00"));
        // One pending wait shows that the new count runs once, with no leftover from the first.
        QCOMPARE(m_f->timer.pending.size(), 1);
        QTRY_VERIFY(!m_model->busy());
        QCOMPARE(m_model->message(), OptText());
        const auto sent = m_f->fake().requests(Endpoints::codeRequest);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(bodyOf(sent.last()).value("email").toString(), QStringLiteral("me@mail.ru"));
    }

    void failedResendKeepsTheLinkAndTheCells()
    {
        LoginScreen s(*m_model, *m_f);
        OTPView* otp = enter(s, R"({"retryAfter":1})");
        m_f->passWaits();
        QCOMPARE(otp->wait(), 0);
        m_f->fake().on(Endpoints::codeRequest,
                       Reply::json(R"({"error":"Письмо не ушло.","reason":"send_failed"})", 502));
        // The two digits are there to be kept: unlike a resend that is answered well, a failed one
        // must not empty the cells or start a count.
        otp->setCode(QStringLiteral("12"));
        otp->parts().resend->click();
        QTRY_VERIFY(m_model->message().has_value());
        QTRY_VERIFY(!m_model->busy());
        QCOMPARE(otp->wait(), 0);
        QVERIFY(otp->parts().resend->isEnabled());
        QCOMPARE(otp->code(), QStringLiteral("12"));
    }

    // The countdown ends with the entry: a wake after it went away changes nothing.
    void countdownStopsWithTheScreen()
    {
        LoginScreen s(*m_model, *m_f);
        // QPointer turns null when the widget is destroyed, so the test can wait for the entry to
        // be gone without touching a dead pointer.
        QPointer<OTPView> otp = enter(s);
        QCOMPARE(m_f->timer.pending.size(), 1);
        otp->parts().back->click();
        QTRY_VERIFY(!otp);
        m_f->timer.wakeAll();
        QVERIFY(m_f->timer.pending.isEmpty());
        // A count still running would have asked for a second wait after the wake.
        QCOMPARE(m_f->timer.asked.size(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the output of moc is included at the end, where
// the class is already declared.
QUIB_TEST_MAIN(TestCodeEntry)
#include "tst_codeentry.moc"
