// Sign-out and account deletion: each asks once and sends exactly one request after
// its action is chosen, none when the question is cancelled; both buttons are disabled
// while a user action runs, and only the sign-out button spins.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "design/kit/askcenter.h"
#include "design/kit/quibask.h"
#include "settings/accountbutton.h"
#include "settings/accountrows.h"
#include "settings/signoutbutton.h"

using namespace settingstest;
using OptText = std::optional<QString>;

// Drives the two account actions of the settings screen through their real buttons, the shared
// AskCenter and the fake service. A bool signOut picks the side throughout: true reads the
// sign-out view's parts, false those of the account rows, so one body serves both. A click only
// presents the question; the request leaves after answer() is given the id of the listed action.
// Replies must be registered before the click that needs them, in init() or in the test itself.
class TestAccountButtons : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;
    FakeService& fake() { return m_f->fake(); }

    // Looks the button up through the view on each call, so openLoaded() must have run first:
    // until then the fixture's view is null.
    AccountButton* buttonFor(bool signOut) const
    {
        return signOut ? m_f->view->parts().signOut->parts().button
                       : m_f->view->parts().accountRows->parts().button;
    }
    QuibAsk* askFor(bool signOut) const
    {
        return signOut ? m_f->view->parts().signOut->parts().confirm
                       : m_f->view->parts().accountRows->parts().confirm;
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        fake().on(Endpoints::logout, FakeService::Reply::json(R"({"loggedIn":false})"));
        fake().on(Endpoints::accountDelete, FakeService::Reply::json(R"({"deleted":true})"));
    }
    void cleanup()
    {
        // The centre is shared and outlives each test, so a question left open by a failed check
        // is dropped here, while the views still exist.
        AskCenter::shared().setCurrent(std::nullopt);
        m_f.reset();
    }

    void oneRequestAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::newRow("sign out") << true << "/api/logout"
                                  << "Выйти из аккаунта?"
                                  << "Выйти";
        QTest::newRow("delete") << false << "/api/account/delete"
                                << "Удалить аккаунт?"
                                << "Удалить аккаунт";
    }
    void oneRequestAfterTheQuestion()
    {
        QFETCH(bool, signOut);
        QFETCH(QString, route);
        QFETCH(QString, title);
        QFETCH(QString, action);
        m_f->openLoaded();
        AskCenter& center = AskCenter::shared();

        // Cancelled: the question goes, nothing is sent, the other view never asked.
        buttonFor(signOut)->click();
        QVERIFY(askFor(signOut)->isPresented());
        QVERIFY(!askFor(!signOut)->isPresented());
        QCOMPARE(center.current()->title, title);
        // Cancelling is not listed among the actions; it is the nullopt answer given below.
        QCOMPARE(center.current()->actions.size(), 1);
        QCOMPARE(center.current()->actions.at(0).title, action);
        QVERIFY(center.current()->actions.at(0).destructive);
        center.answer(std::nullopt);
        QVERIFY(!askFor(signOut)->isPresented());

        // Chosen: exactly one request, and the status is read again afterwards.
        fake().clearRequests();
        buttonFor(signOut)->click();
        // Set before the answer, because the status is read again once the request is done. The
        // delete reply carries no loggedIn field; this status does.
        m_f->serveStatus(R"("loggedIn":false)");
        center.answer(center.current()->actions.at(0).id);
        QVERIFY(!askFor(signOut)->isPresented());
        QTRY_VERIFY(!m_f->model->status().loggedIn);
        QCOMPARE(fake().count("POST", route), 1);
        QCOMPARE(fake().count("POST", signOut ? "/api/account/delete" : "/api/logout"), 0);
        QCOMPARE(fake().requests().first().route(), route);
    }

    void busyDisablesBothAndOnlySignOutSpins()
    {
        // Held until release(0), which keeps the action running while both buttons are looked at.
        // The reply is ordinary JSON, but loggedIn is still true, and that counts as a refusal.
        fake().on(Endpoints::logout,
                  FakeService::Reply::held(FakeService::Reply::json(R"({"loggedIn":true})")));
        m_f->openLoaded();
        QVERIFY(buttonFor(true)->isEnabled());
        QVERIFY(buttonFor(false)->isEnabled());
        QVERIFY(!buttonFor(true)->spinning());

        buttonFor(true)->click();
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        QTRY_COMPARE(fake().heldCount(), 1);
        QVERIFY(m_f->model->busy());
        QVERIFY(!buttonFor(true)->isEnabled());
        QVERIFY(!buttonFor(false)->isEnabled());
        QVERIFY(buttonFor(true)->spinning());
        QVERIFY(!buttonFor(false)->spinning());

        // Refused: still logged in, the buttons come back and the banner says why.
        fake().release(0);
        QTRY_VERIFY(!m_f->model->busy());
        QVERIFY(buttonFor(true)->isEnabled());
        QVERIFY(!buttonFor(true)->spinning());
        // message() is optional, and QCOMPARE wants both sides in one type, hence the OptText
        // around the expected text.
        QCOMPARE(m_f->model->message(), OptText(AppModel::signOutFailedText));
        QVERIFY(m_f->view->parts().banner->isVisible());
        QVERIFY(m_f->model->status().loggedIn);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp.
QUIB_TEST_MAIN(TestAccountButtons)
#include "tst_accountbuttons.moc"
