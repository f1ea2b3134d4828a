// The look section (theme, switch style, reduced graphics) and the reset section
// (recommended settings and the full reset) of the settings screen: what each row shows
// for the stored preferences and the policy, what each answer sends, and which local
// preferences a reset writes.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/askcenter.h"
#include "design/kit/quibask.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/litegraphicsroot.h"
#include "platform/preferences.h"
#include "settings/livelink.h"
#include "settings/looksection.h"

#include <QDir>

using namespace settingstest;

namespace {
// Checks the look and reset sections through their rows, the shared question center, the stored
// preferences and the requests the fake service receives. Preferences and replies are seeded
// before the screen opens; then a row is clicked, a question answered where there is one, and the
// outcome read from the same three places. Theme, switch style and reduced graphics live in local
// preferences, while both resets go to the service first. The fixture's sleeper stands in for real
// waiting, so the text shown after a full reset stays until the test wakes it.
QString rowTitle(QuibPlainButton* row)
{
    auto* label = qobject_cast<SettingsRowLabel*>(row->content());
    return label ? label->texts()->title()->text() : QString();
}
// A toggle without a subtitle label gives an empty string, so a comparison fails with a readable
// message instead of crashing on a null pointer.
QString subtitleOf(SettingsToggle* t)
{
    return t->texts()->subtitle() ? t->texts()->subtitle()->text() : QString();
}
} // namespace

class TestLookReset : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;
    // Built from the fixture's desktop probes, so it is created after m_f and has to be reset
    // before it.
    std::unique_ptr<LiteGraphicsRoot> m_lite;
    FakeService& fake() { return m_f->fake(); }
    LookSection* look() { return m_f->view->parts().look; }
    ResetSection* reset() { return m_f->view->parts().reset; }
    AskCenter& center() { return AskCenter::shared(); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        // The flag in force, computed as the window's root computes it.
        m_lite = std::make_unique<LiteGraphicsRoot>(UserDefaults::standard(), m_f->desktop,
                                                    LiteGraphics::shared());
    }
    void cleanup()
    {
        // The center is shared by the whole process; a question left open would still be current
        // in the next test.
        center().setCurrent(std::nullopt);
        m_lite.reset();
        m_f.reset();
    }

    void themeChoice()
    {
        // This value is not among the options. The picker then shows the stored string itself, and
        // the list of choices stays at its four entries.
        Prefs::theme.set(QStringLiteral("sepia"));
        m_f->openLoaded();
        QuibChoice* choice = look()->parts().theme->choice();
        QCOMPARE(choice->shownLabel(), QStringLiteral("sepia"));
        QStringList labels;
        for (const auto& o : choice->options())
            labels << o.key + u'=' + o.label;
        QCOMPARE(labels, (QStringList{"brand=Фирменная", "auto=Авто", "day=День", "night=Ночь"}));
        choice->click();
        // The index counts from zero in the order just compared: brand 0, auto 1, day 2, night 3.
        choice->popup()->choose(3);
        QCOMPARE(Prefs::theme.value(), QStringLiteral("night"));
        QCOMPARE(choice->shownLabel(), L(QStringLiteral("Ночь")));
        // The theme is stored locally only, so choosing one must not send a settings write.
        QCOMPARE(fake().count(Endpoints::settingsWrite), 0);
    }

    void styleSubtitle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        QTest::newRow("vault") << "vault"
                               << "Сейфовый замок";
        QTest::newRow("slider") << "slider"
                                << "Сдвиньте, чтобы защитить";
        // An unknown style takes the title of the classic one. The match is case-sensitive, so the
        // next row's capitalised name counts as unknown too.
        QTest::newRow("unknown") << "rocket"
                                 << "Классика";
        QTest::newRow("wrong case") << "Hoodie"
                                    << "Классика";
    }
    void styleSubtitle()
    {
        QFETCH(QString, stored);
        QFETCH(QString, title);
        Prefs::switchStyle.set(stored);
        m_f->openLoaded();
        QCOMPARE(look()->parts().style->subtitle(), title);
        // The gallery writes the key; the subtitle follows.
        Prefs::switchStyle.set(QStringLiteral("toggle"));
        QCOMPARE(look()->parts().style->subtitle(), QStringLiteral("Тумблер с крышкой"));
    }

    void styleRowPushesTheGallery()
    {
        m_f->openLoaded();
        look()->parts().style->button()->click();
        QCOMPARE(m_f->stack->top()->objectName(), QStringLiteral("switchGallery"));
    }

    void liteSubtitle_data()
    {
        QTest::addColumn<qint64>("choice");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<quint64>("memory");
        QTest::addColumn<bool>("automatic");
        // Both are byte counts: 16 and 4 shifted left by 30 bits are 16 GiB and 4 GiB. The memory
        // rule is a strict "less than": limit - 1 is a reason for automatic reduction, limit
        // itself is not.
        const quint64 big = 16ull << 30, limit = 4ull << 30;
        // With no reason on the desktop the subtitle is the manual one even though the choice is
        // automatic; the automatic text needs both a negative choice and a reason.
        QTest::newRow("auto, nothing") << qint64(-1) << false << false << big << false;
        QTest::newRow("auto, reduce motion") << qint64(-1) << true << false << big << true;
        // Any negative number is meant to read as automatic, so this row uses one other than the
        // usual -1.
        QTest::newRow("auto, low power") << qint64(-7) << false << true << big << true;
        QTest::newRow("auto, small memory") << qint64(-1) << false << false << limit - 1 << true;
        QTest::newRow("auto, exactly 4 GiB") << qint64(-1) << false << false << limit << false;
        // From zero upwards the choice counts as made by hand, and no desktop reason brings the
        // automatic text back. The last row shows the same for 5 with every reason present.
        QTest::newRow("on by hand, reduce motion") << qint64(1) << true << false << big << false;
        QTest::newRow("off by hand, low power") << qint64(0) << false << true << limit - 1 << false;
        QTest::newRow("other value") << qint64(5) << true << true << big << false;
    }
    void liteSubtitle()
    {
        QFETCH(qint64, choice);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, lowPower);
        QFETCH(quint64, memory);
        QFETCH(bool, automatic);
        // The probes are local to the test, so each row sets both of them and nothing carries over
        // from the fixture's desktop.
        DesktopProbes desktop;
        desktop.setLowPowerMode(lowPower);
        desktop.setPhysicalMemory(memory);
        QCOMPARE(LookTexts::liteSubtitle(choice, reduceMotion, desktop),
                 automatic ? LookTexts::liteAutomatic : LookTexts::liteManual);
    }

    void liteSwitchLeavesAutomatic()
    {
        m_f->desktop.setReduceMotion(true);
        // Recomputed before the screen opens, so the row starts out on because of reduced motion
        // and not because of a stored choice.
        m_lite->evaluate();
        m_f->openLoaded();
        QVERIFY(look()->liteRow()->shown());
        QCOMPARE(subtitleOf(look()->liteRow()), L(LookTexts::liteAutomatic));

        // The first click turns the shown value around and stores it as an explicit 0. Reduced
        // motion is still set on the desktop, yet the flag goes off: a choice by hand outweighs
        // the automatic reasons.
        look()->liteRow()->control()->click();
        QCOMPARE(Prefs::liteGraphics.value(), qint64(0));
        // The stored number changes at once, but the flag and the row that follows it may need the
        // event loop, hence the waiting checks.
        QTRY_VERIFY(!LiteGraphics::shared().value());
        QTRY_COMPARE(subtitleOf(look()->liteRow()), L(LookTexts::liteManual));
        QVERIFY(!look()->liteRow()->shown());

        // Clicking again stores 1, not -1: the switch moves between the two manual values and does
        // not return to automatic.
        look()->liteRow()->control()->click();
        QCOMPARE(Prefs::liteGraphics.value(), qint64(1));
        QTRY_VERIFY(look()->liteRow()->shown());

        // A stored value other than 0 and 1 reads as off.
        Prefs::liteGraphics.set(5);
        QTRY_VERIFY(!look()->liteRow()->shown());
        QCOMPARE(subtitleOf(look()->liteRow()), L(LookTexts::liteManual));
    }

    void recommendedRow_data()
    {
        QTest::addColumn<QByteArray>("policy");
        QTest::addColumn<bool>("shown");
        // The row needs a version above zero and at least one key the application knows in
        // userSet. Each row up to the last breaks one of these conditions; the last has an unknown
        // key beside a known one, and one known key is enough.
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("version 0") << QByteArray(R"({"version":0,"userSet":["tunnel.mux"]})") << false;
        QTest::newRow("negative version")
            << QByteArray(R"({"version":-1,"userSet":["tunnel.mux"]})") << false;
        QTest::newRow("no list") << QByteArray(R"({"version":2})") << false;
        QTest::newRow("only unknown keys")
            << QByteArray(R"({"version":2,"userSet":["tunnel.noise","x"]})") << false;
        QTest::newRow("a known key") << QByteArray(R"({"version":2,"userSet":["x","autoConnect"]})") << true;
    }
    void recommendedRow()
    {
        QFETCH(QByteArray, policy);
        QFETCH(bool, shown);
        fake().on(Endpoints::policy, FakeService::Reply::json(policy));
        m_f->open();
        QTRY_VERIFY(m_f->model->settingsLoaded());
        m_f->roundTrip();
        // Awaited so that the policy has been taken in before visibility is checked. Otherwise the
        // hidden rows could pass merely because the reply had not arrived yet.
        awaitTask(m_f->model->loadPolicy());
        QCOMPARE(reset()->parts().recommended->isVisible(), shown);
        QCOMPARE(reset()->parts().divider->isVisible(), shown);
        // The full reset does not depend on the policy and stays visible in every row.
        QVERIFY(reset()->resetRow()->isVisible());
    }

    void recommendedMessage()
    {
        // Four keys give two bullets: the second "tunnel.mux" is a duplicate and "bogus" has no
        // title. The order is that of first appearance, not alphabetical.
        const PolicyInfo policy{3, QStringList{"tunnel.mux", "autoConnect", "tunnel.mux", "bogus"}};
        QCOMPARE(ResetTexts::recommendedMessage(policy),
                 QStringLiteral("Эти настройки вы меняли сами — они вернутся к советам QUIB:\n"
                                "• Мультиплекс\n• Подключаться при запуске\n\n"
                                "Вход, свои подключения и добавленные вами сайты не изменятся."));
        // Without a policy the bullet list is empty but the line breaks around it stay: one before
        // the list and two after it make the three in a row.
        QCOMPARE(ResetTexts::recommendedMessage(std::nullopt),
                 QStringLiteral("Эти настройки вы меняли сами — они вернутся к советам QUIB:\n\n\n"
                                "Вход, свои подключения и добавленные вами сайты не изменятся."));
    }

    void recommendedAnswers_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("service fails") << true;
    }
    void recommendedAnswers()
    {
        QFETCH(bool, fails);
        m_f->openLoaded();
        // openLoaded() has to supply a policy with a known key here, or there would be no row to
        // click.
        QVERIFY(reset()->parts().recommended->isVisible());

        // Cancelled: nothing is sent.
        fake().clearRequests();
        reset()->parts().recommended->click();
        QCOMPARE(center().current()->title, QStringLiteral("Вернуть рекомендованные?"));
        QCOMPARE(center().current()->message.value_or(QString()),
                 ResetTexts::recommendedMessage(m_f->model->policy()));
        QCOMPARE(center().current()->actions.size(), 1);
        QVERIFY(!center().current()->actions.at(0).destructive);
        // An answer of nullopt stands for cancelling.
        center().answer(std::nullopt);
        // Gives a request sent by mistake the time to reach the fake service before the count is
        // taken.
        m_f->roundTrip();
        QCOMPARE(fake().requests().size(), 1); // only the round trip's status

        if (fails)
            fake().on(Endpoints::policyReset, FakeService::Reply::json(R"({"error":"Служба занята"})", 500));
        else
            fake().on(Endpoints::policyReset, FakeService::Reply::json(R"({"version":3,"userSet":[]})"));
        // Cleared again so that the first recorded request is the one this answer causes.
        fake().clearRequests();
        reset()->parts().recommended->click();
        center().answer(center().current()->actions.at(0).id);
        // The settings are read again in both rows, so a failed reset refreshes them as well.
        // Waiting for this read also ensures that the reset request before it is already recorded.
        QTRY_COMPARE(fake().count(Endpoints::settings), 1);
        const auto all = fake().requests();
        QCOMPARE(all.at(0).route(), QStringLiteral("/api/policy/reset"));
        QCOMPARE(bodyOf(all.at(0)), QJsonObject());
        // The message and the row are checked only once the model is idle, when the reply has been
        // fully handled.
        QTRY_VERIFY(!m_f->model->busy());
        // On failure the old policy stays, so the row does too. On success the reply's empty
        // userSet leaves no key to restore, which hides the row.
        if (fails) {
            QVERIFY(m_f->model->message().has_value());
            QVERIFY(reset()->parts().recommended->isVisible());
        } else {
            QVERIFY(!m_f->model->message().has_value());
            QVERIFY(!reset()->parts().recommended->isVisible());
        }
    }

    void fullReset_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("own");
        // The action index selects the answer, and own is what the request must then carry: the
        // first answer keeps the user's own connections, the second deletes them.
        QTest::newRow("keep own") << 0 << false;
        QTest::newRow("delete own") << 1 << true;
    }
    void fullReset()
    {
        QFETCH(int, action);
        QFETCH(bool, own);
        // Four values that differ from what a reset writes. The style and the graphics choice must
        // change; the theme and the advanced flag must survive, which shows that the reset does
        // not clear every local preference.
        Prefs::switchStyle.set(QStringLiteral("vault"));
        Prefs::liteGraphics.set(1);
        Prefs::theme.set(QStringLiteral("day"));
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        fake().on(Endpoints::reset, FakeService::Reply::json(R"({"ok":true})"));
        m_f->openLoaded();
        QCOMPARE(rowTitle(reset()->resetRow()), L(ResetTexts::resetTitle));

        reset()->resetRow()->click();
        QCOMPARE(center().current()->title, QStringLiteral("Сбросить все настройки?"));
        QCOMPARE(
            center().current()->message.value_or(QString()),
            QStringLiteral(
                "Вернутся исходные: защита, автоподключение, DNS, протокол, вид. Вход в аккаунт останется."));
        QCOMPARE(center().current()->actions.size(), 2);
        QCOMPARE(center().current()->actions.at(0).title, QStringLiteral("Сбросить"));
        QCOMPARE(center().current()->actions.at(1).title,
                 QStringLiteral("Сбросить и удалить мои подключения"));
        QVERIFY(center().current()->actions.at(0).destructive &&
                center().current()->actions.at(1).destructive);
        // Drops the reads made while opening, so the single settings read counted below belongs to
        // the reset.
        fake().clearRequests();
        center().answer(center().current()->actions.at(action).id);
        // The question is closed as soon as it is answered, while the request is still on its way.
        QVERIFY(!reset()->parts().askReset->isPresented());

        // This title appears at the end of a successful reset, so waiting for it lets the checks
        // below run without waits of their own.
        QTRY_COMPARE(rowTitle(reset()->resetRow()), L(ResetTexts::doneTitle));
        const auto sent = fake().requests(Endpoints::reset);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent.at(0)), (QJsonObject{{"own", own}}));
        // The settings were read again before the look keys were written.
        QCOMPARE(fake().count(Endpoints::settings), 1);
        QCOMPARE(Prefs::switchStyle.value(), QStringLiteral("classic"));
        QCOMPARE(Prefs::liteGraphics.value(), qint64(-1));
        QCOMPARE(Prefs::theme.value(), QStringLiteral("day"));
        QCOMPARE(UserDefaults::standard().boolValue(SettingsView::advancedKey), std::optional<bool>(true));
        QCOMPARE(look()->parts().style->subtitle(), QStringLiteral("Классика"));
        // One sleep was asked for, and it is what keeps the done title up. The fake sleeper only
        // records the duration, so no real time passes.
        QCOMPARE(m_f->resetSleeper.asked.size(), 1);
        QCOMPARE(m_f->resetSleeper.asked.at(0).count(), 3000);
        {
            // The picture is taken while the done title is still up, before the sleeper is woken.
            QVERIFY(m_f->service.drained());
            const QImage shot = m_f->window->grab().toImage();
            QVERIFY(shot.save(QDir(testOutputDir()).filePath(QStringLiteral("settings-reset-done.png"))));
        }
        // Waking ends the sleep at once; the title is compared right after it without waiting.
        m_f->resetSleeper.wakeAll();
        QCOMPARE(rowTitle(reset()->resetRow()), L(ResetTexts::resetTitle));
    }

    void failedResetChangesNothing()
    {
        Prefs::switchStyle.set(QStringLiteral("vault"));
        Prefs::liteGraphics.set(0);
        fake().on(Endpoints::reset, FakeService::Reply::json(R"({"error":"Служба занята"})", 500));
        m_f->openLoaded();
        fake().clearRequests();
        // Called directly, past the question, because only the handling of the failed reply
        // matters here.
        reset()->reset(false);
        QTRY_VERIFY(m_f->model->message().has_value());
        // The model's message and the banner that shows it are waited for separately, since the
        // banner may follow later.
        QTRY_VERIFY(m_f->view->parts().banner->shownText().has_value());
        // Unlike a failed return to the recommended settings, a failed full reset does not read
        // the settings again.
        QCOMPARE(fake().count(Endpoints::settings), 0);
        QCOMPARE(Prefs::switchStyle.value(), QStringLiteral("vault"));
        QCOMPARE(Prefs::liteGraphics.value(), qint64(0));
        QCOMPARE(rowTitle(reset()->resetRow()), L(ResetTexts::resetTitle));
        // No sleep was asked for, so the done title was not put up even briefly.
        QVERIFY(m_f->resetSleeper.asked.isEmpty());
    }

    // A reset that ends after the screen went still writes the look keys.
    void resetOutlivesTheScreen()
    {
        Prefs::switchStyle.set(QStringLiteral("vault"));
        fake().on(Endpoints::reset, FakeService::Reply::held(FakeService::Reply::json(R"({"ok":true})")));
        m_f->openLoaded();
        reset()->reset(true);
        QTRY_COMPARE(fake().heldCount(), 1);
        // Takes the screen down with the request still unanswered. After this the test looks only
        // at the stored preferences, not at rows.
        m_f->window.reset();
        fake().release();
        QTRY_COMPARE(Prefs::switchStyle.value(), QStringLiteral("classic"));
        QCOMPARE(Prefs::liteGraphics.value(), qint64(-1));
    }
};

QUIB_TEST_MAIN(TestLookReset)
#include "tst_lookreset.moc"
