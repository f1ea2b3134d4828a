// The help section of the settings screen: the statistics switch shows the chosen value
// until the write and the status refresh after it are over, then the service's; the
// report row pushes the report form; the browser rows open the site and legal pages.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "settings/helpsection.h"
#include "settings/telemetryswitch.h"

using namespace settingstest;
using Reply = FakeService::Reply;

// Drives the help section inside the whole settings screen that the fixture builds, with a fake
// service answering requests and a URL handler recording what would have been opened. Tests that
// need particular replies register them before openLoaded(), since the switch takes its first
// value from the status read then. The longest test follows one value from that status to the
// control, through a held write, and back to the next status.
class TestHelpSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;
    QList<QUrl> m_opened;
    FakeService& fake() { return m_f->fake(); }
    HelpSection* help() { return m_f->view->parts().help; }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        m_opened.clear();
        // The handler captures this and is set through a static call, so it stays in place after a
        // test until cleanup() replaces it with an empty one.
        UrlOpener::setHandler([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void cleanup()
    {
        UrlOpener::setHandler({});
        m_f.reset();
    }

    void shownValue_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("on");
        // A status without the field must show the switch on; absence is not read as false.
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("false") << QByteArray(R"("telemetry":false)") << false;
        QTest::newRow("true") << QByteArray(R"("telemetry":true)") << true;
    }
    void shownValue()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, on);
        m_f->serveStatus(extra);
        m_f->openLoaded();
        QCOMPARE(help()->parts().telemetry->shown(), on);
    }

    void settlesOnTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("settled");
        // In both rows settled equals the telemetry value in after: the next status decides, not
        // the HTTP code of the write.
        QTest::newRow("accepted") << 200 << QByteArray(R"("telemetry":false)") << false;
        QTest::newRow("refused") << 500 << QByteArray(R"("telemetry":true)") << true;
    }
    void settlesOnTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, after);
        QFETCH(bool, settled);
        m_f->serveStatus(R"("telemetry":true)");
        // The reply is held so that the pending state can be checked before the write ends.
        fake().on(Endpoints::telemetry,
                  Reply::held(Reply::json(status == 200 ? R"({"ok":true})" : R"({"error":"нет"})", status)));
        m_f->openLoaded();
        QVERIFY(help()->parts().telemetry->shown());

        help()->parts().telemetry->control()->click();
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(QJsonDocument::fromJson(fake().heldRequest(0).body).object(),
                 (QJsonObject{{"enabled", false}}));
        // The choice shows while the write runs.
        QVERIFY(!help()->parts().telemetry->shown());
        QCOMPARE(help()->telemetry().pending(), std::optional<bool>(false));

        // Swapped while the write is still held, so the refresh after release() reads it. In the
        // accepted row the old status would bring the switch back to true.
        m_f->serveStatus(after);
        const int statusReads = fake().count(Endpoints::status);
        fake().release();
        QTRY_VERIFY(!help()->telemetry().pending().has_value());
        // A cleared pending value alone would not prove a refresh; the count must have grown by
        // then too.
        QVERIFY(fake().count(Endpoints::status) > statusReads);
        QCOMPARE(help()->parts().telemetry->shown(), settled);
        // This holds for the 500 row as well: a refused write leaves no message, only the switch
        // going back.
        QVERIFY(!m_f->model->message().has_value());
    }

    void reportRowPushesTheForm()
    {
        m_f->openLoaded();
        help()->parts().report->click();
        QVERIFY(m_f->view->showReport());
        QCOMPARE(m_f->stack->top()->objectName(), QStringLiteral("bugReport"));
    }

    void browserRows()
    {
        m_f->openLoaded();
        QCOMPARE(help()->parts().web.size(), 3);
        for (auto* row : help()->parts().web)
            row->click();
        // Comparing whole lists checks the order of the rows and that each click opened exactly
        // one address.
        QCOMPARE(m_opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://quib.example/")),
                              legalURL(QStringLiteral("privacy")), legalURL(QStringLiteral("terms"))}));
        QCOMPARE(HelpTexts::telemetrySubtitle(),
                 QStringLiteral(
                     "Удачные и неудачные подключения — на quib.example, без сайтов, которые вы открываете"));
    }
};

QUIB_TEST_MAIN(TestHelpSection)
#include "tst_helpsection.moc"
