// The login screen's forms against the fake service: the code request and its outcomes,
// the password and key logins, the mode switch, and the busy state.

#include "common/testmain.h"
#include "loginfixture.h"

#include "design/controls/glassfield.h"
#include "design/controls/quibplainbutton.h"
#include "login/loginbutton.h"
#include "login/loginmessage.h"
#include "login/otpview.h"
#include "login/qrloginpanel.h"
#include "login/shrinklabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using Mode = LoginView::Mode;
using Reply = FakeService::Reply;
using OptText = std::optional<QString>;

namespace {
// Builds the error body the service sends when it refuses a request. For example, refusal("уже",
// "cooldown") gives an object with both "error" and "reason" and the status 400.
Reply refusal(const QString& error, const QString& reason = QString(), int status = 400)
{
    QJsonObject body{{"error", error}};
    // Without a reason the key is left out altogether, which is a different answer from one with
    // an empty reason.
    if (!reason.isEmpty())
        body.insert("reason", reason);
    return Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

// Enters text as a user would, through focus and key events, so the field's own key handling takes
// part. Clearing first makes a second call replace the text instead of adding to it.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}
} // namespace

// Each test hosts a LoginScreen over a fresh fixture and model, sets the service's answers before
// the action that needs them, and acts through v.parts(). Results are read from three sides: the
// view's state, the model's message and the bodies the fake service recorded. Replies arrive
// through the event loop, so their effects are awaited with the QTRY macros, while local effects
// such as a mode switch are checked at once.
class TestLoginScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoginFixture> m_f;
    // Must not outlive the fixture that made it; cleanup() lets go of it first for that reason.
    std::unique_ptr<OpenModel> m_model;

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<LoginFixture>();
        m_model = m_f->make<OpenModel>();
        // The view is built after this, so it starts from a known logged-out status.
        m_model->feed(loggedIn(false));
    }
    void cleanup()
    {
        m_model.reset();
        m_f.reset();
    }

    // The texts the screens hand to the model come back with their share count intact:
    // a second holder still shares the buffer after each call.
    void modelCallsKeepTheTextsGiven()
    {
        m_f->fake().on(Endpoints::codeRequest, Reply::json(R"({"retryAfter":45})"));
        m_f->fake().on(Endpoints::codeVerify, Reply::json(R"({"loggedIn":false})"));
        m_f->fake().on(Endpoints::login, Reply::json(R"({"loggedIn":false})"));
        // fromUtf8() allocates a counted buffer. A QStringLiteral lives in static data with no
        // count to lose, so it would prove nothing here.
        QString address = QString::fromUtf8("dyn@mail.ru");
        // With this copy two strings hold the buffer, so address.isDetached() must stay false. If
        // a call released one reference too many, the count would fall to one and address would
        // look like the sole owner.
        const QString shared = address;
        // The task's result is the wait from the reply, in seconds.
        QCOMPARE(awaitTask(m_model->requestCode(address)), std::optional<qint64>(45));
        QVERIFY(!address.isDetached());
        // The same string goes in as both arguments, so two parameters share one buffer during a
        // single call.
        awaitTask(m_model->loginWithCode(address, address));
        QVERIFY(!address.isDetached());
        awaitTask(m_model->loginWithPassword(address, address));
        awaitTask(m_model->loginWithKey(address));
        QVERIFY(!address.isDetached());
        // Reading the text through the second holder shows that the buffer itself is still whole.
        QCOMPARE(shared, QStringLiteral("dyn@mail.ru"));
    }

    void startsInTheCodeForm()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        QCOMPARE(v.mode(), Mode::code);
        QVERIFY(!v.codeSent());
        QCOMPARE(v.parts().subtitle->text(), QStringLiteral("Вход по почте"));
        QCOMPARE(v.parts().main->text(), QStringLiteral("Получить код"));
        // The code form is where the screen starts, so there is nothing to go back to.
        QVERIFY(!v.parts().back->isVisible());
        QVERIFY(v.parts().emailBox->isVisible());
        QVERIFY(!v.parts().passwordBox->isVisible());
        // The address is still empty, which is enough to keep the button off.
        QVERIFY(!v.parts().main->isEnabled());
        // The address field has the focus, and its glass shows it.
        QCOMPARE(v.focus(), LoginView::Field::email);
        QVERIFY(v.parts().emailBox->focused());
        // The start form offers the four other modes as buttons of their own.
        for (Mode m : {Mode::password, Mode::key, Mode::qr, Mode::anon})
            QVERIFY(v.parts().other(m)->isVisible());
        QCOMPARE(v.parts().other(Mode::qr)->text(), QStringLiteral("Войти по QR-коду"));
    }

    // However often Return comes while the request runs, one request goes, without the
    // spaces around the address; the code entry still gets the address as typed.
    void returnSendsOneTrimmedRequest()
    {
        // The delay keeps the request in flight while the test presses Return again; with an
        // instant reply the repeats could meet a finished request instead.
        Reply slow = Reply::json(R"({"retryAfter":45})");
        slow.delayMs = 150;
        m_f->fake().on(Endpoints::codeRequest, slow);
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("  me@mail.ru "));
        QVERIFY(v.parts().main->isEnabled());
        // Four presses of Return and the direct call below make five attempts, of which one may
        // reach the service.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(v.parts().email, Qt::Key_Return);
        // This call goes past the field and the button, so it is the view itself that must turn
        // down a second request while one is running.
        v.sendCode();
        QVERIFY(v.sending());
        QVERIFY(!v.parts().main->isEnabled());
        QVERIFY(v.parts().main->busy());
        QTRY_VERIFY(v.parts().otp);
        const auto sent = m_f->fake().requests(Endpoints::codeRequest);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent[0]).value("email").toString(), QStringLiteral("me@mail.ru"));
        // Three spaces stand before the address: one belongs to the sentence and two were typed.
        // Only the request is trimmed.
        QCOMPARE(v.parts().otp->parts().subtitle->text(), QStringLiteral("Отправили на   me@mail.ru "));
        QVERIFY(!v.sending());
    }

    void invalidAddressSendsNothing()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("me@mail.r"));
        QVERIFY(!v.parts().main->isEnabled());
        // Return must obey the same check as the disabled button, since the key event reaches the
        // field either way.
        QTest::keyClick(v.parts().email, Qt::Key_Return);
        v.parts().main->click();
        QVERIFY(!v.sending());
        QCOMPARE(m_f->count(Endpoints::codeRequest), 0);
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        QVERIFY(v.parts().main->isEnabled());
    }

    // The columns after the reply are the outcome: whether the code entry opens, the seconds it
    // counts from, the hint that takes the place of its address line, and the message under the
    // form. The wait and the hint are compared only in rows where the entry opens.
    void codeRequestOutcomes_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<qint64>("wait");
        QTest::addColumn<OptText>("hint");
        QTest::addColumn<OptText>("message");
        const OptText none;
        QTest::newRow("wait from the reply")
            << Reply::json(R"({"retryAfter":45})") << true << qint64(45) << none << none;
        // A reply without a retry time falls back to 60 seconds.
        QTest::newRow("no wait in the reply") << Reply::json("{}") << true << qint64(60) << none << none;
        // Zero counts as no retry time, so it gives 60 seconds too and not a resend that is open
        // at once.
        QTest::newRow("zero wait") << Reply::json(R"({"retryAfter":0})") << true << qint64(60) << none
                                   << none;
        // Although this is an error reply, a code has already gone out, so the entry opens with a
        // hint and without an error message.
        QTest::newRow("already sent")
            << refusal(QStringLiteral("код уже отправлен"), QStringLiteral("cooldown")) << true << qint64(60)
            << OptText(LoginView::alreadySentHint) << none;
        // An error text that carries a mail server code such as 451 is not shown as it came; the
        // user is asked to check the address instead.
        QTest::newRow("mail server 4xx")
            << refusal(QStringLiteral("почтовый сервер ответил: код 451")) << false << qint64(60) << none
            << OptText(QStringLiteral("Проверьте адрес почты"));
        // Here the service's own text is shown word for word.
        QTest::newRow("send failed") << refusal(QStringLiteral("Письмо не ушло. Попробуйте ещё раз."),
                                                QStringLiteral("send_failed"), 502)
                                     << false << qint64(60) << none
                                     << OptText(QStringLiteral("Письмо не ушло. Попробуйте ещё раз."));
    }
    void codeRequestOutcomes()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(bool, entry);
        QFETCH(qint64, wait);
        QFETCH(OptText, hint);
        QFETCH(OptText, message);
        m_f->fake().on(Endpoints::codeRequest, reply);
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        v.parts().main->click();
        // sending() drops only when the request is over, so the checks below see the settled
        // outcome and not the state before the reply.
        QTRY_VERIFY(!v.sending());
        QCOMPARE(v.codeSent(), entry);
        QCOMPARE(bool(v.parts().otp), entry);
        QCOMPARE(m_model->message(), message);
        if (entry) {
            QCOMPARE(v.retryAfter(), wait);
            QCOMPARE(v.codeHint(), hint);
            // The entry must start from the same wait the view keeps, so both are compared with
            // the row's value.
            QCOMPARE(v.parts().otp->wait(), wait);
            QCOMPARE(v.parts().otp->parts().subtitle->text(),
                     hint ? *hint : QStringLiteral("Отправили на me@mail.ru"));
        } else {
            // The form stays with the message under it, and the button works again.
            QVERIFY(v.parts().form->isVisible());
            // Both rows that keep the form have a message, so the optional holds a value here.
            QCOMPARE(v.parts().message->shownText(), *message);
            QVERIFY(v.parts().main->isEnabled());
        }
    }

    // A failed send makes a following "already sent" answer within 20 s a wait instead.
    void cooldownRightAfterAFailedSend()
    {
        // The queued failure answers the first request, and the standing "cooldown" reply set
        // below answers the second.
        m_f->fake().queue(Endpoints::codeRequest,
                          refusal(QStringLiteral("Письмо не ушло."), QStringLiteral("send_failed"), 502));
        m_f->fake().on(Endpoints::codeRequest, refusal(QStringLiteral("уже"), QStringLiteral("cooldown")));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        v.parts().main->click();
        QTRY_VERIFY(m_model->message().has_value());
        // The message may come before the request has finished. The button must be enabled again,
        // or the second click would do nothing.
        QTRY_VERIFY(v.parts().main->isEnabled());
        // The clock counts milliseconds, so this is 5 s, well inside the 20 s after the failure.
        m_f->clock.advance(5000);
        v.parts().main->click();
        // On its own a "cooldown" answer opens the code entry. After a send that failed no code is
        // on its way, so the user is told to wait and the form stays.
        QTRY_COMPARE(m_model->message(), OptText(AppModel::codeWaitText));
        QVERIFY(!v.codeSent());
        // The second request did go out: the wait text comes from handling its reply and not from
        // holding the click back.
        QCOMPARE(m_f->count(Endpoints::codeRequest), 2);
    }

    void backFromTheCodeEntryKeepsTheAddress()
    {
        m_f->fake().on(Endpoints::codeRequest, Reply::json("{}"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        v.parts().main->click();
        QTRY_VERIFY(v.parts().otp);
        QPointer<OTPView> otp = v.parts().otp;
        // Stands for a refusal left over from the entry; going back must clear it so that it does
        // not appear under the address form.
        m_model->setMessage(QStringLiteral("Код не подошёл"));
        otp->parts().back->click();
        QVERIFY(!v.codeSent());
        QVERIFY(!m_model->message());
        // The view forgets the sent code at once, but the widget may be destroyed later, so its
        // end is awaited.
        QTRY_VERIFY(!otp);
        QVERIFY(v.parts().form->isVisible());
        QCOMPARE(v.parts().email->text(), QStringLiteral("me@mail.ru"));
        // A second request shows a fresh entry.
        v.parts().main->click();
        // Waiting for the old entry to go first means that this pointer can only be a new one.
        QTRY_VERIFY(v.parts().otp);
        QVERIFY(v.parts().otp->code().isEmpty());
    }

    // The form and the code entry stand on the backdrop: where they draw nothing, the
    // backdrop's own picture is what is seen.
    void backdropShowsThrough()
    {
        m_f->fake().on(Endpoints::codeRequest, Reply::json("{}"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        // Compares the rendered screen with the backdrop's image at three points close to the
        // edges of the 440 by 900 window, where the forms draw nothing. The pixels must be equal,
        // so an opaque or tinted background on any widget above the backdrop would show up.
        const auto showsBackdrop = [&s] {
            const QImage seen = s.host.grab().toImage();
            const QImage& backdrop = s.host.image();
            for (const QPoint at : {QPoint(3, 3), QPoint(4, 890), QPoint(436, 700)})
                if (backdrop.isNull() || seen.pixel(at) != backdrop.pixel(at))
                    return false;
            return true;
        };
        QVERIFY(v.parts().form->isVisible());
        QVERIFY(showsBackdrop());
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        v.parts().main->click();
        // The entry has to be visible as well as created, or the comparison could still be made
        // against the old form.
        QTRY_VERIFY(v.parts().otp && v.parts().otp->isVisible());
        // The slide to the code entry and any fade of the backdrop run on their own clocks:
        // what is compared is the picture once they have settled.
        QTRY_VERIFY(showsBackdrop());
    }

    void modesSwitchKeepFieldsAndClearTheMessage()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        // A message from one mode says nothing about the next, so switching has to clear it while
        // the typed address stays.
        m_model->setMessage(QStringLiteral("Проверьте адрес почты"));
        QCOMPARE(v.parts().message->shownText(), QStringLiteral("Проверьте адрес почты"));
        v.parts().other(Mode::password)->click();
        QCOMPARE(v.mode(), Mode::password);
        QVERIFY(!m_model->message());
        QCOMPARE(v.parts().subtitle->text(), QStringLiteral("Вход по паролю"));
        QVERIFY(v.parts().back->isVisible());
        QVERIFY(!v.parts().other(Mode::key)->isVisible());
        QCOMPARE(v.parts().email->text(), QStringLiteral("me@mail.ru"));
        QVERIFY(v.parts().passwordBox->isVisible());
        // The address is there, so the password takes the focus; Return in the address moves on.
        QCOMPARE(v.focus(), LoginView::Field::password);
        // The focus is moved back by hand, because the switch has already put it on the password.
        v.parts().email->setFocus();
        QTest::keyClick(v.parts().email, Qt::Key_Return);
        QCOMPARE(v.focus(), LoginView::Field::password);
        // In password mode Return in the address must not send a code request, as it does in code
        // mode.
        QCOMPARE(m_f->count(Endpoints::codeRequest), 0);

        // The way back is checked with a message of its own, as the first one is already gone.
        m_model->setMessage(QStringLiteral("Не удалось войти"));
        v.parts().back->click();
        QCOMPARE(v.mode(), Mode::code);
        QVERIFY(!m_model->message());
        QCOMPARE(v.parts().email->text(), QStringLiteral("me@mail.ru"));

        v.parts().other(Mode::key)->click();
        // Key mode has no address, so the email box is hidden and the focus goes straight to the
        // key.
        QCOMPARE(v.focus(), LoginView::Field::key);
        QVERIFY(!v.parts().emailBox->isVisible());
        QCOMPARE(v.parts().subtitle->text(), QStringLiteral("Вход по ключу"));
    }

    void passwordLoginSendsWhatWasTyped()
    {
        m_f->fake().on(Endpoints::login, m_f->admits());
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        v.chooseMode(Mode::password);
        // This is no valid address and has spaces around it, which would keep the button off in
        // code mode. The button is off here only because the password is still empty.
        type(v.parts().email, QStringLiteral(" any "));
        QVERIFY(!v.parts().main->isEnabled());
        type(v.parts().password, QStringLiteral("   "));
        // Spaces are a password too; the address is not checked here.
        QVERIFY(v.parts().main->isEnabled());
        v.parts().main->click();
        QTRY_VERIFY(m_model->status().loggedIn);
        const auto sent = m_f->fake().requests(Endpoints::login);
        QCOMPARE(sent.size(), 1);
        // Both values go out untrimmed, unlike the address of a code request: here the account is
        // looked up by exactly what was typed.
        QCOMPARE(bodyOf(sent[0]).value("email").toString(), QStringLiteral(" any "));
        QCOMPARE(bodyOf(sent[0]).value("password").toString(), QStringLiteral("   "));
        // A missing key and an empty one both read as an empty string, so this check allows
        // either.
        QCOMPARE(bodyOf(sent[0]).value("key").toString(), QString());
    }

    void refusedKeyStaysWithTheMessage()
    {
        m_f->fake().on(Endpoints::login, Reply::json(R"({"loggedIn":false})"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        v.chooseMode(Mode::key);
        QVERIFY(!v.parts().main->isEnabled());
        // The outer spaces and the line break are there to show that the key is neither trimmed
        // nor joined, on the screen or in the request.
        v.parts().key->setPlainText(QStringLiteral(" alpha bravo\ncharlie "));
        QVERIFY(v.parts().main->isEnabled());
        v.parts().main->click();
        QTRY_COMPARE(m_model->message(), OptText(AppModel::keyRefusedText));
        QCOMPARE(v.parts().message->shownText(), AppModel::keyRefusedText);
        // The refused key stays in the field, so a mistake in it can be corrected without typing
        // it all again.
        QCOMPARE(v.parts().key->toPlainText(), QStringLiteral(" alpha bravo\ncharlie "));
        const auto sent = m_f->fake().requests(Endpoints::login);
        QCOMPARE(bodyOf(sent[0]).value("key").toString(), QStringLiteral(" alpha bravo\ncharlie "));
        QCOMPARE(bodyOf(sent[0]).value("email").toString(), QString());
    }

    void keyFieldGrowsFromThreeToFiveLines()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        v.chooseMode(Mode::key);
        // The empty field already has its smallest height, so the first three lines need no
        // growth.
        const int three = v.parts().key->height();
        v.parts().key->setPlainText(QStringLiteral("a\nb\nc\nd"));
        const int four = v.parts().key->height();
        // Eight lines are past the limit, so this height is the cap. Ten lines below must give
        // exactly the same height. The heights are read right after the text is set, with no pass
        // of the event loop between, so the field has to resize at once.
        v.parts().key->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"));
        const int most = v.parts().key->height();
        QVERIFY(four > three);
        QVERIFY(most > four);
        v.parts().key->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj"));
        QCOMPARE(v.parts().key->height(), most);
    }

    void busyShowsTheSpinnerInEveryMode()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        // Every form is filled in beforehand, so the button is enabled in each mode and only the
        // busy state can switch it off.
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        v.parts().password->setText(QStringLiteral("p"));
        v.parts().key->setPlainText(QStringLiteral("k"));
        for (Mode m : {Mode::code, Mode::password, Mode::key}) {
            v.chooseMode(m);
            QVERIFY(v.parts().main->isEnabled());
            m_model->setBusy(true);
            // The subtitle names the mode in the failure text, as the loop runs the same check for
            // three of them.
            QVERIFY2(!v.parts().main->isEnabled(), qPrintable(v.parts().subtitle->text()));
            QVERIFY(v.parts().main->spinnerShown());
            m_model->setBusy(false);
            QVERIFY(!v.parts().main->spinnerShown());
            // The end of the busy state gives the button back with the fields as they were.
            QVERIFY(v.parts().main->isEnabled());
        }
        // The QR and new-account modes have no main button of the screen.
        v.chooseMode(Mode::qr);
        QVERIFY(!v.parts().main->isVisible());
        v.chooseMode(Mode::anon);
        QVERIFY(!v.parts().main->isVisible());
    }

    // Every mode rendered for a look; the switch between them keeps the column in place.
    void rendersEveryMode()
    {
        // The QR panel asks the service to start a device login and needs this reply before it has
        // a code to show.
        m_f->fake().on(Endpoints::deviceLoginStart,
                       Reply::json("{\"code\":\"QB-4127\",\"url\":\"https://quib.example/tv/QB-4127\"}"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.parts().email, QStringLiteral("me@mail.ru"));
        s.save(QStringLiteral("mode-code"));
        v.chooseMode(Mode::password);
        v.parts().password->setText(QStringLiteral("secret"));
        s.save(QStringLiteral("mode-password"));
        v.chooseMode(Mode::key);
        v.parts().key->setPlainText(
            QStringLiteral("river amber lantern cobalt meadow quiet falcon ember violet harbor"));
        s.save(QStringLiteral("mode-key"));
        v.chooseMode(Mode::qr);
        // The login arrives after the panel does, so saving sooner would give a picture without
        // the code.
        QTRY_VERIFY(v.parts().qr && v.parts().qr->login());
        s.save(QStringLiteral("mode-qr"));
        v.chooseMode(Mode::anon);
        s.save(QStringLiteral("mode-anon"));
        v.chooseMode(Mode::code);
        // The same form is saved once more with the spinner in place of the idle button.
        m_model->setBusy(true);
        s.save(QStringLiteral("mode-code-busy"));
        m_model->setBusy(false);
    }

    // The message grows on a live screen: nothing under it is covered.
    void longMessageMakesRoom()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        // The text is too long for one line at this window width, so the message has to wrap and
        // take more height after the screen has been laid out.
        m_model->setMessage(
            QStringLiteral("Служба QUIB не отвечает. Окно подключится само, как только она заработает."));
        QCoreApplication::processEvents();
        QWidget* line = v.parts().message;
        QWidget* list = v.parts().other(Mode::password);
        // The height needed depends on the width, and the layout settles over several passes. The
        // positions mean something only once the line is as tall as its wrapped text requires.
        QTRY_VERIFY(line->height() >= line->heightForWidth(line->width()));
        // The three widgets are mapped to the host, because positions relative to different
        // parents cannot be compared.
        const QRect lineRect(line->mapTo(&s.host, QPoint(0, 0)), line->size());
        const QRect listRect(list->mapTo(&s.host, QPoint(0, 0)), list->size());
        const QRect buttonRect(v.parts().main->mapTo(&s.host, QPoint(0, 0)), v.parts().main->size());
        QVERIFY(!lineRect.intersects(listRect));
        QVERIFY(!lineRect.intersects(buttonRect));
        // QRect::bottom() is the last row inside the rectangle: a button at 100 with a height of
        // 50 ends at 149, and a line right under it starts at 150.
        QVERIFY(lineRect.top() >= buttonRect.bottom());
        s.save(QStringLiteral("code-message"));
        // Taking the message away must hide the line as well as empty it.
        m_model->setMessage(std::nullopt);
        QTRY_VERIFY(!v.parts().message->isVisible());
    }

    // A message that fits the line stays on one line; a longer one wraps within it.
    void messageLines_data()
    {
        // The first two rows use the same text at different widths, so it is the width that
        // decides whether it wraps.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("short, 390 px") << QStringLiteral("Не получилось. Попробуйте ещё раз") << 390 << true;
        QTest::newRow("short, 200 px") << QStringLiteral("Не получилось. Попробуйте ещё раз") << 200 << false;
        QTest::newRow("long, 390 px")
            << QStringLiteral("Служба QUIB не отвечает. Окно подключится само, как только она заработает.")
            << 390 << false;
    }
    void messageLines()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        // The message stands alone in a plain window here, so the width in the row is the width it
        // gets.
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto* message = new LoginMessage;
        column->addWidget(message);
        // The stretch takes the spare height of the window; otherwise the message could be pulled
        // taller and the line count below would be wrong.
        column->addStretch(1);
        host.resize(width, 200);
        host.show();
        message->setMessage(text);
        QTRY_VERIFY(message->label()->isVisible() && message->label()->width() > 0);
        QCoreApplication::processEvents();
        QLabel* label = message->label();
        // Whole division absorbs a few pixels of extra height: with a line spacing of 16, a height
        // of 18 gives 1 line and 34 gives 2.
        const int lines = label->height() / label->fontMetrics().lineSpacing();
        QCOMPARE(lines == 1, oneLine);
        // Whole, inside the window.
        QVERIFY(label->mapTo(&host, QPoint(label->width(), 0)).x() <= width);
        // A label shorter than its wrapped text needs would cut off the last line.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    }
};

// The include under this line needs the complete class above it, so both stay at the end of the
// file.
QUIB_TEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
