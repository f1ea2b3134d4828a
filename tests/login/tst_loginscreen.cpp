// The login screen's forms against the fake service: the code request and its outcomes,
// the password and key logins, the mode switch, and the busy state.

#include "loginfixture.h"

#include "design/controls/quibplainbutton.h"
#include "login/loginbutton.h"
#include "login/loginmessage.h"
#include "login/otpview.h"
#include "login/qrloginpanel.h"
#include "login/shrinklabel.h"
#include "design/controls/glassfield.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

using Mode = LoginView::Mode;
using Reply = FakeService::Reply;
using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(FakeService::Reply)

namespace {
Reply refusal(const QString& error, const QString& reason = QString(), int status = 400)
{
    QJsonObject body{{"error", error}};
    if (!reason.isEmpty())
        body.insert("reason", reason);
    return Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}
} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoginFixture> m_f;
    std::unique_ptr<OpenModel> m_model;

private Q_SLOTS:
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

    // The texts the screens hand to the model come back with their share count intact:
    // a second holder still shares the buffer after each call.
    void modelCallsKeepTheTextsGiven()
    {
        m_f->fake().on("POST", "/api/login-code/request", Reply::json(R"({"retryAfter":45})"));
        m_f->fake().on("POST", "/api/login-code/verify", Reply::json(R"({"loggedIn":false})"));
        m_f->fake().on("POST", "/api/login", Reply::json(R"({"loggedIn":false})"));
        QString address = QString::fromUtf8("dyn@mail.ru");
        const QString shared = address;
        QCOMPARE(awaitTask(m_model->requestCode(address)), std::optional<qint64>(45));
        QVERIFY(!address.isDetached());
        awaitTask(m_model->loginWithCode(address, address));
        QVERIFY(!address.isDetached());
        awaitTask(m_model->loginWithPassword(address, address));
        awaitTask(m_model->loginWithKey(address));
        QVERIFY(!address.isDetached());
        QCOMPARE(shared, QStringLiteral("dyn@mail.ru"));
    }

    void startsInTheCodeForm()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        QCOMPARE(v.mode(), Mode::code);
        QVERIFY(!v.codeSent());
        QCOMPARE(v.subtitle()->text(), QStringLiteral("Вход по почте"));
        QCOMPARE(v.mainButton()->text(), QStringLiteral("Получить код"));
        QVERIFY(!v.backButton()->isVisible());
        QVERIFY(v.emailBox()->isVisible());
        QVERIFY(!v.passwordBox()->isVisible());
        QVERIFY(!v.mainButton()->isEnabled());
        // The address field has the focus, and its glass shows it.
        QCOMPARE(v.focus(), LoginView::Field::email);
        QVERIFY(v.emailBox()->focused());
        for (Mode m : {Mode::password, Mode::key, Mode::qr, Mode::anon})
            QVERIFY(v.otherButton(m)->isVisible());
        QCOMPARE(v.otherButton(Mode::qr)->text(), QStringLiteral("Войти по QR-коду"));
    }

    // However often Return comes while the request runs, one request goes, without the
    // spaces around the address; the code entry still gets the address as typed.
    void returnSendsOneTrimmedRequest()
    {
        Reply slow = Reply::json(R"({"retryAfter":45})");
        slow.delayMs = 150;
        m_f->fake().on("POST", "/api/login-code/request", slow);
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("  me@mail.ru "));
        QVERIFY(v.mainButton()->isEnabled());
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(v.emailField(), Qt::Key_Return);
        v.sendCode();
        QVERIFY(v.sending());
        QVERIFY(!v.mainButton()->isEnabled());
        QVERIFY(v.mainButton()->busy());
        QTRY_VERIFY(v.otp());
        const auto sent = m_f->fake().requests("POST", "/api/login-code/request");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent[0]).value("email").toString(), QStringLiteral("me@mail.ru"));
        QCOMPARE(v.otp()->subtitle()->text(), QStringLiteral("Отправили на   me@mail.ru "));
        QVERIFY(!v.sending());
    }

    void invalidAddressSendsNothing()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.r"));
        QVERIFY(!v.mainButton()->isEnabled());
        QTest::keyClick(v.emailField(), Qt::Key_Return);
        v.mainButton()->click();
        QVERIFY(!v.sending());
        QCOMPARE(m_f->count("POST", "/api/login-code/request"), 0);
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        QVERIFY(v.mainButton()->isEnabled());
    }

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
        QTest::newRow("no wait in the reply") << Reply::json("{}") << true << qint64(60) << none << none;
        QTest::newRow("zero wait") << Reply::json(R"({"retryAfter":0})") << true << qint64(60) << none
                                   << none;
        QTest::newRow("already sent")
            << refusal(QStringLiteral("код уже отправлен"), QStringLiteral("cooldown")) << true << qint64(60)
            << OptText(LoginView::alreadySentHint) << none;
        QTest::newRow("mail server 4xx")
            << refusal(QStringLiteral("почтовый сервер ответил: код 451")) << false << qint64(60) << none
            << OptText(QStringLiteral("Проверьте адрес почты"));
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
        m_f->fake().on("POST", "/api/login-code/request", reply);
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        v.mainButton()->click();
        QTRY_VERIFY(!v.sending());
        QCOMPARE(v.codeSent(), entry);
        QCOMPARE(bool(v.otp()), entry);
        QCOMPARE(m_model->message(), message);
        if (entry) {
            QCOMPARE(v.retryAfter(), wait);
            QCOMPARE(v.codeHint(), hint);
            QCOMPARE(v.otp()->wait(), wait);
            QCOMPARE(v.otp()->subtitle()->text(), hint ? *hint : QStringLiteral("Отправили на me@mail.ru"));
        } else {
            // The form stays with the message under it, and the button works again.
            QVERIFY(v.form()->isVisible());
            QCOMPARE(v.messageLine()->shownText(), *message);
            QVERIFY(v.mainButton()->isEnabled());
        }
    }

    // A failed send makes a following "already sent" answer within 20 s a wait instead.
    void cooldownRightAfterAFailedSend()
    {
        m_f->fake().queue("POST", "/api/login-code/request",
                          refusal(QStringLiteral("Письмо не ушло."), QStringLiteral("send_failed"), 502));
        m_f->fake().on("POST", "/api/login-code/request",
                       refusal(QStringLiteral("уже"), QStringLiteral("cooldown")));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        v.mainButton()->click();
        QTRY_VERIFY(m_model->message().has_value());
        QTRY_VERIFY(v.mainButton()->isEnabled());
        m_f->clock.advance(5000);
        v.mainButton()->click();
        QTRY_COMPARE(m_model->message(), OptText(AppModel::codeWaitText));
        QVERIFY(!v.codeSent());
        QCOMPARE(m_f->count("POST", "/api/login-code/request"), 2);
    }

    void backFromTheCodeEntryKeepsTheAddress()
    {
        m_f->fake().on("POST", "/api/login-code/request", Reply::json("{}"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        v.mainButton()->click();
        QTRY_VERIFY(v.otp());
        QPointer<OTPView> otp = v.otp();
        m_model->setMessage(QStringLiteral("Код не подошёл"));
        otp->backButton()->click();
        QVERIFY(!v.codeSent());
        QVERIFY(!m_model->message());
        QTRY_VERIFY(!otp);
        QVERIFY(v.form()->isVisible());
        QCOMPARE(v.emailField()->text(), QStringLiteral("me@mail.ru"));
        // A second request shows a fresh entry.
        v.mainButton()->click();
        QTRY_VERIFY(v.otp());
        QVERIFY(v.otp()->code().isEmpty());
    }

    // The form and the code entry stand on the backdrop: where they draw nothing, the
    // backdrop's own picture is what is seen.
    void backdropShowsThrough()
    {
        m_f->fake().on("POST", "/api/login-code/request", Reply::json("{}"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        const auto showsBackdrop = [&s] {
            const QImage seen = s.host.grab().toImage();
            const QImage& backdrop = s.host.image();
            for (const QPoint at : {QPoint(3, 3), QPoint(4, 890), QPoint(436, 700)})
                if (backdrop.isNull() || seen.pixel(at) != backdrop.pixel(at))
                    return false;
            return true;
        };
        QVERIFY(v.form()->isVisible());
        QVERIFY(showsBackdrop());
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        v.mainButton()->click();
        QTRY_VERIFY(v.otp() && v.otp()->isVisible());
        QVERIFY(showsBackdrop());
    }

    void modesSwitchKeepFieldsAndClearTheMessage()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        m_model->setMessage(QStringLiteral("Проверьте адрес почты"));
        QCOMPARE(v.messageLine()->shownText(), QStringLiteral("Проверьте адрес почты"));
        v.otherButton(Mode::password)->click();
        QCOMPARE(v.mode(), Mode::password);
        QVERIFY(!m_model->message());
        QCOMPARE(v.subtitle()->text(), QStringLiteral("Вход по паролю"));
        QVERIFY(v.backButton()->isVisible());
        QVERIFY(!v.otherButton(Mode::key)->isVisible());
        QCOMPARE(v.emailField()->text(), QStringLiteral("me@mail.ru"));
        QVERIFY(v.passwordBox()->isVisible());
        // The address is there, so the password takes the focus; Return in the address moves on.
        QCOMPARE(v.focus(), LoginView::Field::password);
        v.emailField()->setFocus();
        QTest::keyClick(v.emailField(), Qt::Key_Return);
        QCOMPARE(v.focus(), LoginView::Field::password);
        QCOMPARE(m_f->count("POST", "/api/login-code/request"), 0);

        m_model->setMessage(QStringLiteral("Не удалось войти"));
        v.backButton()->click();
        QCOMPARE(v.mode(), Mode::code);
        QVERIFY(!m_model->message());
        QCOMPARE(v.emailField()->text(), QStringLiteral("me@mail.ru"));

        v.otherButton(Mode::key)->click();
        QCOMPARE(v.focus(), LoginView::Field::key);
        QVERIFY(!v.emailBox()->isVisible());
        QCOMPARE(v.subtitle()->text(), QStringLiteral("Вход по ключу"));
    }

    void passwordLoginSendsWhatWasTyped()
    {
        m_f->fake().on("POST", "/api/login", m_f->admits());
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        v.chooseMode(Mode::password);
        type(v.emailField(), QStringLiteral(" any "));
        QVERIFY(!v.mainButton()->isEnabled());
        type(v.passwordField(), QStringLiteral("   "));
        // Spaces are a password too; the address is not checked here.
        QVERIFY(v.mainButton()->isEnabled());
        v.mainButton()->click();
        QTRY_VERIFY(m_model->status().loggedIn);
        const auto sent = m_f->fake().requests("POST", "/api/login");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent[0]).value("email").toString(), QStringLiteral(" any "));
        QCOMPARE(bodyOf(sent[0]).value("password").toString(), QStringLiteral("   "));
        QCOMPARE(bodyOf(sent[0]).value("key").toString(), QString());
    }

    void refusedKeyStaysWithTheMessage()
    {
        m_f->fake().on("POST", "/api/login", Reply::json(R"({"loggedIn":false})"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        v.chooseMode(Mode::key);
        QVERIFY(!v.mainButton()->isEnabled());
        v.keyField()->setPlainText(QStringLiteral(" alpha bravo\ncharlie "));
        QVERIFY(v.mainButton()->isEnabled());
        v.mainButton()->click();
        QTRY_COMPARE(m_model->message(), OptText(AppModel::keyRefusedText));
        QCOMPARE(v.messageLine()->shownText(), AppModel::keyRefusedText);
        QCOMPARE(v.keyField()->toPlainText(), QStringLiteral(" alpha bravo\ncharlie "));
        const auto sent = m_f->fake().requests("POST", "/api/login");
        QCOMPARE(bodyOf(sent[0]).value("key").toString(), QStringLiteral(" alpha bravo\ncharlie "));
        QCOMPARE(bodyOf(sent[0]).value("email").toString(), QString());
    }

    void keyFieldGrowsFromThreeToFiveLines()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        v.chooseMode(Mode::key);
        const int three = v.keyField()->height();
        v.keyField()->setPlainText(QStringLiteral("a\nb\nc\nd"));
        const int four = v.keyField()->height();
        v.keyField()->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"));
        const int most = v.keyField()->height();
        QVERIFY(four > three);
        QVERIFY(most > four);
        v.keyField()->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj"));
        QCOMPARE(v.keyField()->height(), most);
    }

    void busyShowsTheSpinnerInEveryMode()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        v.passwordField()->setText(QStringLiteral("p"));
        v.keyField()->setPlainText(QStringLiteral("k"));
        for (Mode m : {Mode::code, Mode::password, Mode::key}) {
            v.chooseMode(m);
            QVERIFY(v.mainButton()->isEnabled());
            m_model->setBusy(true);
            QVERIFY2(!v.mainButton()->isEnabled(), qPrintable(v.subtitle()->text()));
            QVERIFY(v.mainButton()->spinnerShown());
            m_model->setBusy(false);
            QVERIFY(!v.mainButton()->spinnerShown());
            QVERIFY(v.mainButton()->isEnabled());
        }
        // The QR and new-account modes have no main button of the screen.
        v.chooseMode(Mode::qr);
        QVERIFY(!v.mainButton()->isVisible());
        v.chooseMode(Mode::anon);
        QVERIFY(!v.mainButton()->isVisible());
    }

    // Every mode rendered for a look; the switch between them keeps the column in place.
    void rendersEveryMode()
    {
        m_f->fake().on("POST", "/api/login-device/start",
                       Reply::json("{\"code\":\"QB-4127\",\"url\":\"https://quib.example/tv/QB-4127\"}"));
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        type(v.emailField(), QStringLiteral("me@mail.ru"));
        s.save(QStringLiteral("mode-code"));
        v.chooseMode(Mode::password);
        v.passwordField()->setText(QStringLiteral("secret"));
        s.save(QStringLiteral("mode-password"));
        v.chooseMode(Mode::key);
        v.keyField()->setPlainText(
            QStringLiteral("river amber lantern cobalt meadow quiet falcon ember violet harbor"));
        s.save(QStringLiteral("mode-key"));
        v.chooseMode(Mode::qr);
        QTRY_VERIFY(v.qrPanel() && v.qrPanel()->login());
        s.save(QStringLiteral("mode-qr"));
        v.chooseMode(Mode::anon);
        s.save(QStringLiteral("mode-anon"));
        v.chooseMode(Mode::code);
        m_model->setBusy(true);
        s.save(QStringLiteral("mode-code-busy"));
        m_model->setBusy(false);
    }

    // The message grows on a live screen: nothing under it is covered.
    void longMessageMakesRoom()
    {
        LoginScreen s(*m_model, *m_f);
        LoginView& v = *s.view;
        m_model->setMessage(
            QStringLiteral("Служба QUIB не отвечает. Окно подключится само, как только она заработает."));
        QCoreApplication::processEvents();
        QWidget* line = v.messageLine();
        QWidget* list = v.otherButton(Mode::password);
        QTRY_VERIFY(line->height() >= line->heightForWidth(line->width()));
        const QRect lineRect(line->mapTo(&s.host, QPoint(0, 0)), line->size());
        const QRect listRect(list->mapTo(&s.host, QPoint(0, 0)), list->size());
        const QRect buttonRect(v.mainButton()->mapTo(&s.host, QPoint(0, 0)), v.mainButton()->size());
        QVERIFY(!lineRect.intersects(listRect));
        QVERIFY(!lineRect.intersects(buttonRect));
        QVERIFY(lineRect.top() >= buttonRect.bottom());
        s.save(QStringLiteral("code-message"));
        m_model->setMessage(std::nullopt);
        QTRY_VERIFY(!v.messageLine()->isVisible());
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
