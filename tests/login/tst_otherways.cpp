// The QR login's pace and ends, the new anonymous account, and every way in against the
// demo service started logged out, up to the tabs replacing the login screen.

#include "common/testmain.h"
#include "loginfixture.h"

#include "design/controls/quibplainbutton.h"
#include "design/kit/settingsswitch.h"
#include "fakeservice/demoservice.h"
#include "login/anonsignuppanel.h"
#include "login/loginbutton.h"
#include "login/otpcells.h"
#include "login/otpview.h"
#include "login/qrloginpanel.h"
#include "shell/maintabs.h"
#include "shell/rootview.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using Mode = LoginView::Mode;
using Reply = FakeService::Reply;
using OptText = std::optional<QString>;

namespace {
// Builds the reply to a device login start. The extra text is raw JSON members without a leading
// comma, such as "interval":4; when it is empty, the reply names neither a period nor a lifetime
// and the defaults apply.
QByteArray deviceLogin(const QString& extra = QString())
{
    QString json = QStringLiteral("{\"code\":\"QB-4127\",\"url\":\"https://quib.example/tv?c=QB-4127\"");
    if (!extra.isEmpty())
        json += u',' + extra;
    return (json + u'}').toUtf8();
}
} // namespace

// The QR tests script the service's replies by hand and let waits end through passWaits(), so a
// code's ten minutes pass without real waiting. The timer's list of asked waits shows the pace,
// and the counts of start and poll requests show what the loop did. The last test swaps the
// scripted replies for DemoService and goes through the whole root view.
class TestOtherWays : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoginFixture> m_f;
    // Declared after the fixture that makes it, so it is also destroyed before it.
    std::unique_ptr<OpenModel> m_model;

    int starts() const { return m_f->count(Endpoints::deviceLoginStart); }
    int polls() const { return m_f->count(Endpoints::deviceLoginPoll); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<LoginFixture>();
        m_model = m_f->make<OpenModel>();
        // The QR loop asks for no code once the model is logged in, so the model is told at the
        // start that it is logged out.
        m_model->feed(loggedIn(false));
    }
    void cleanup()
    {
        // The model goes before the fixture it was made from.
        m_model.reset();
        m_f.reset();
    }

    void qrPollPeriod_data()
    {
        // The same limits as the pure rule in tst_logintext.cpp, here followed from the service's
        // JSON to the wait the timer is really asked for, in milliseconds: an interval of 2 ends
        // as 3000, one of 4 as 4000.
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("ms");
        QTest::newRow("missing") << QString() << 5000;
        QTest::newRow("negative") << "\"interval\":-2" << 3000;
        QTest::newRow("0") << "\"interval\":0" << 3000;
        QTest::newRow("2") << "\"interval\":2" << 3000;
        QTest::newRow("3") << "\"interval\":3" << 3000;
        QTest::newRow("4") << "\"interval\":4" << 4000;
        QTest::newRow("10") << "\"interval\":10" << 10000;
    }
    void qrPollPeriod()
    {
        QFETCH(QString, interval);
        QFETCH(int, ms);
        // Both replies are set before chooseMode(), because entering the QR mode starts the
        // request for a code.
        m_f->fake().on(Endpoints::deviceLoginStart, Reply::json(deviceLogin(interval)));
        m_f->fake().on(Endpoints::deviceLoginPoll, Reply::json(R"({"pending":true})"));
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QrLoginPanel* qr = s.view->parts().qr;
        QTRY_VERIFY(qr->login().has_value());
        QCOMPARE(qr->parts().code->text(), QStringLiteral("QB-4127"));
        QVERIFY(!qr->spinnerShown());
        QVERIFY(!qr->parts().image->pixmap().isNull());
        // The first poll goes one period after the code is shown, and each one after that.
        QCOMPARE(polls(), 0);
        QCOMPARE(m_f->timer.asked.size(), 1);
        QCOMPARE(m_f->timer.asked[0].count(), ms);
        m_f->passWaits();
        QTRY_COMPARE(polls(), 1);
        // The second wait is asked for only after the "pending" answer has come back, hence the
        // retrying check instead of a plain one.
        QTRY_COMPARE(m_f->timer.asked.size(), 2);
        QCOMPARE(m_f->timer.asked[1].count(), ms);
        // A poll names the code it asks about, the one from the start reply.
        QCOMPARE(bodyOf(m_f->fake().requests(Endpoints::deviceLoginPoll)[0]).value("code").toString(),
                 QStringLiteral("QB-4127"));
    }

    // Without a lifetime, polls go on while each wait starts before 600 s; the check after
    // the last poll asks for a new code.
    void qrCodeExpires()
    {
        // An interval of 100 s divides the default lifetime of 600 s into six waits, which keeps
        // the loop below short.
        m_f->fake().on(Endpoints::deviceLoginStart, Reply::json(deviceLogin("\"interval\":100")));
        m_f->fake().on(Endpoints::deviceLoginPoll, Reply::json(R"({"pending":true})"));
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(m_f->timer.asked.size(), 1);
        for (int i = 1; i <= 6; ++i) {
            // The next wait starts only once the last poll's answer is in.
            QTRY_COMPARE(m_f->timer.pending.size(), 1);
            m_f->passWaits();
            QTRY_COMPARE(polls(), i);
        }
        // Waits began at 0, 100, …, 500 s: six polls, and the check at 600 s fetches anew.
        QTRY_COMPARE(starts(), 2);
        // The count is still six after the second start: at 600 s the loop renewed the code
        // instead of polling the old one a seventh time.
        QCOMPARE(polls(), 6);
    }

    void shortLifetimeGetsOnePoll_data()
    {
        QTest::addColumn<int>("lifetime");
        // The period is 5 s, so a code that lives 2 s has run out by the time the first wait ends.
        QTest::newRow("shorter than the period") << 2;
        // Zero or less never makes a stream of start requests: one period passes first.
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -30;
    }
    void shortLifetimeGetsOnePoll()
    {
        QFETCH(int, lifetime);
        m_f->fake().on(
            Endpoints::deviceLoginStart,
            Reply::json(deviceLogin(QStringLiteral("\"interval\":5,\"expiresIn\":%1").arg(lifetime))));
        m_f->fake().on(Endpoints::deviceLoginPoll, Reply::json(R"({"pending":true})"));
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(m_f->timer.asked.size(), 1);
        // A lifetime of 0 or -30 is over as soon as the code arrives, yet the loop first asks for
        // its wait: one start, no poll so far.
        QCOMPARE(starts(), 1);
        QCOMPARE(polls(), 0);
        m_f->passWaits();
        // One passed wait gives one poll, and only then does the expired code bring a second
        // start.
        QTRY_COMPARE(starts(), 2);
        QCOMPARE(polls(), 1);
        QTRY_COMPARE(m_f->timer.asked.size(), 2);
        // With the second code's wait pending, the count must still be two; a loop that skipped
        // the wait would have gone on asking for codes.
        QCOMPARE(starts(), 2);
    }

    void failedPollAsksANewCodeAtOnce()
    {
        m_f->fake().on(Endpoints::deviceLoginStart, Reply::json(deviceLogin()));
        // The queued reply answers the first poll with a 500; the standing reply set next serves
        // the polls after it.
        m_f->fake().queue(Endpoints::deviceLoginPoll, Reply::json(R"({"error":"нет"})", 500));
        m_f->fake().on(Endpoints::deviceLoginPoll, Reply::json(R"({"pending":true})"));
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(m_f->timer.asked.size(), 1);
        m_f->passWaits();
        // Only one wait was passed, so the second start followed the failure directly, with no
        // wait in between.
        QTRY_COMPARE(starts(), 2);
        QCOMPARE(polls(), 1);
        // The new code waits its own period; nothing was shown for the failure.
        QTRY_COMPARE(m_f->timer.asked.size(), 2);
        QVERIFY(!m_model->message());
    }

    void approvalLogsInWithTheWarning()
    {
        m_f->fake().on(Endpoints::deviceLoginStart, Reply::json(deviceLogin()));
        m_f->fake().on(Endpoints::deviceLoginPoll, [this](const FakeService::Request&) {
            // Approval is followed by a fresh status request, so the service must report the login
            // from this moment on; the poll's answer alone does not change the model's status.
            m_f->serviceLoggedIn = true;
            return Reply::json(R"({"loggedIn":true,"warning":"Устройств в аккаунте уже пять."})");
        });
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(m_f->timer.asked.size(), 1);
        m_f->passWaits();
        QTRY_VERIFY(m_model->status().loggedIn);
        // The loop has to stop by itself after the login, and the start count below shows that it
        // did not fetch another code on its way out.
        QTRY_VERIFY(!s.view->parts().qr->running());
        QCOMPARE(m_model->message(), OptText(QStringLiteral("Устройств в аккаунте уже пять.")));
        QCOMPARE(starts(), 1);
    }

    void startFailureLeavesTheSpinnerAndTheMessage()
    {
        m_f->fake().on(Endpoints::deviceLoginStart,
                       Reply::json(R"({"error":"Сервис временно недоступен. Попробуйте чуть позже"})", 503));
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(starts(), 1);
        // The message and the end of the loop arrive on their own time after the request is
        // counted, so each gets a retrying check.
        QTRY_VERIFY(m_model->message().has_value());
        QTRY_VERIFY(!s.view->parts().qr->running());
        QVERIFY(s.view->parts().qr->spinnerShown());
        QCOMPARE(m_model->message(),
                 OptText(QStringLiteral("Сервис временно недоступен. Попробуйте чуть позже")));
        // No wait was asked for, so a failed start ends the loop and is not tried again on a
        // timer. A failed poll is different: it asks for a new code.
        QVERIFY(m_f->timer.asked.isEmpty());
        s.save(QStringLiteral("qr-failed"));
    }

    void noRequestOnceLoggedIn()
    {
        // The start reply is served although none is expected, so an unwanted request would be
        // answered and counted. The model is logged in before the panel exists, because the
        // panel's loop checks this when it starts.
        m_f->fake().on(Endpoints::deviceLoginStart, Reply::json(deviceLogin()));
        m_model->feed(loggedIn(true));
        QrLoginPanel panel(*m_model, m_f->timing());
        panel.show();
        QTRY_VERIFY(!panel.running());
        QCOMPARE(starts(), 0);
    }

    // Leaving the QR mode ends the loop: its pending wait ends, and no poll follows.
    void leavingTheModeEndsTheLoop()
    {
        m_f->fake().on(Endpoints::deviceLoginStart, Reply::json(deviceLogin()));
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(m_f->timer.asked.size(), 1);
        s.view->chooseMode(Mode::code);
        // Changing the mode removes the panel at once, while its wait is still pending in the
        // timer.
        QVERIFY(!s.view->parts().qr);
        m_f->passWaits();
        // The wait was ended after its panel had gone, and that late wake must neither poll nor
        // ask for another wait.
        QCOMPARE(polls(), 0);
        QCOMPARE(m_f->timer.asked.size(), 1);
        // Coming back starts afresh with a new code.
        s.view->chooseMode(Mode::qr);
        QTRY_COMPARE(starts(), 2);
    }

    void anonymousAccount()
    {
        const QString words = DemoService::demoWords;
        m_f->fake().on(Endpoints::signupAnonymous,
                       Reply::json(QJsonDocument(QJsonObject{{"words", words}}).toJson()));
        m_f->fake().on(Endpoints::login, m_f->admits());
        LoginScreen s(*m_model, *m_f);
        s.view->chooseMode(Mode::anon);
        AnonSignupPanel* anon = s.view->parts().anon;
        QCOMPARE(anon->step(), 1);
        QVERIFY(!anon->parts().create->isEnabled());
        s.save(QStringLiteral("anon-consent"));
        anon->parts().agree->click();
        QVERIFY(anon->parts().create->isEnabled());
        // The consent box is switched on, off and on again: the button has to follow it both ways,
        // and the third click leaves it enabled for the next step.
        anon->parts().agree->click();
        QVERIFY(!anon->parts().create->isEnabled());
        anon->parts().agree->click();
        anon->parts().create->click();
        QTRY_COMPARE(anon->step(), 2);
        QCOMPARE(anon->parts().key->text(), words);
        QVERIFY(!anon->parts().create->isVisible());
        QVERIFY(!anon->parts().login->isEnabled());
        QCOMPARE(anon->parts().copy->text(), QStringLiteral("Скопировать ключ"));
        // Other text is put on the clipboard first, so the check after the click cannot pass on
        // something left there earlier.
        QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
        anon->parts().copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), words);
        QCOMPARE(anon->parts().copy->text(), QStringLiteral("Скопировано"));
        s.save(QStringLiteral("anon-key"));
        anon->parts().saved->click();
        QVERIFY(anon->parts().login->isEnabled());
        anon->parts().login->click();
        QTRY_VERIFY(m_model->status().loggedIn);
        // The new account has no login of its own kind: its words go out as the key of an ordinary
        // key login.
        QCOMPARE(bodyOf(m_f->fake().requests(Endpoints::login)[0]).value("key").toString(), words);
        // Leaving the mode and coming back starts at the consent again.
        s.view->chooseMode(Mode::code);
        s.view->chooseMode(Mode::anon);
        // The mode gets a fresh panel, so neither the consent nor the words of the earlier visit
        // remain.
        QCOMPARE(s.view->parts().anon->step(), 1);
    }

    void everyWayInReachesTheTabs_data()
    {
        // The mode travels as an int, a type Qt Test already knows, and is cast back in the
        // switch.
        QTest::addColumn<int>("mode");
        for (Mode m : {Mode::code, Mode::password, Mode::key, Mode::qr, Mode::anon})
            QTest::newRow(qPrintable(LoginView::subtitleKey(m))) << int(m);
    }
    void everyWayInReachesTheTabs()
    {
        QFETCH(int, mode);
        DemoService demo(m_f->fake());
        // Set before the status is read, so that the root view opens on the login screen.
        demo.setLoggedIn(false);
        // A model of its own: m_model was told its state by hand, while this one has to learn it
        // from the demo service, as the program would.
        auto model = m_f->make<OpenModel>();
        awaitTask(model->refreshStatus());
        QVERIFY(!model->status().loggedIn);
        RootView root(*model);
        root.resize(440, 900);
        root.finishSplash();
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        LoginView* login = root.login();
        QVERIFY(login);
        // Must come before the QR mode is chosen, or its loop would wait on a real timer that
        // passWaits() cannot end.
        login->setTiming(m_f->timing());
        switch (Mode(mode)) {
        case Mode::code:
            login->parts().email->setText(QStringLiteral("me@mail.ru"));
            login->parts().main->click();
            QTRY_VERIFY(login->parts().otp && login->parts().otp->isVisible());
            // A wrong code goes in first: the refusal must show its message and leave the cells
            // usable, so that the right code still gets in. Filling the cells is enough to send;
            // no button is pressed.
            login->parts().otp->parts().cells->field()->setText(QStringLiteral("654321"));
            QTRY_COMPARE(model->message(), OptText(AppModel::codeRefusedText));
            login->parts().otp->parts().cells->field()->setText(DemoService::demoCode);
            break;
        case Mode::password:
            login->chooseMode(Mode::password);
            login->parts().email->setText(QStringLiteral("me@mail.ru"));
            login->parts().password->setText(QStringLiteral("secret"));
            login->parts().main->click();
            break;
        case Mode::key:
            login->chooseMode(Mode::key);
            login->parts().key->setPlainText(DemoService::demoWords);
            login->parts().main->click();
            break;
        case Mode::qr:
            login->chooseMode(Mode::qr);
            for (int i = 0; i < 3; ++i) {
                // Each round needs exactly one pending wait, which appears only when the previous
                // answer is in. Passing waits sooner would find nothing to wake, and the three
                // rounds would not give three polls.
                QTRY_COMPARE(m_f->timer.pending.size(), 1);
                m_f->passWaits();
            }
            break;
        case Mode::anon: {
            login->chooseMode(Mode::anon);
            AnonSignupPanel* anon = login->parts().anon;
            // Uses the panel's setters for both boxes; their clicks are covered by
            // anonymousAccount().
            anon->setAgreed(true);
            anon->parts().create->click();
            QTRY_COMPARE(anon->step(), 2);
            anon->setSaved(true);
            anon->parts().login->click();
            break;
        }
        }
        QTRY_VERIFY(root.tabs());
        QVERIFY(!root.login());
        // The service must agree with the screen: the tabs are there because it has really logged
        // in.
        QVERIFY(demo.loggedIn());
    }
};

QUIB_TEST_MAIN(TestOtherWays)
#include "tst_otherways.moc"
