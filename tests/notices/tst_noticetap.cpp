// Clicks on notice notifications open only https links; the change notice reaches its
// observers; the permission request reaches the notification centre.

#include "common/testmain.h"
#include "recordingnotifications.h"

#include "notices/corenotifier.h"
#include "notices/noticetap.h"
#include "platform/urlopener.h"

#include <QSignalSpy>
#include <QTest>

// Each test starts with an empty m_opened and a handler that records links instead of opening
// them. Taps go into the shared NoticeTap, directly or through a click in a
// RecordingNotifications, and the result is read back from m_opened once the event loop has run.
class TestNoticeTap : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensOnlyHttpsLinks_data();
    void opensOnlyHttpsLinks();
    void clickOnPostedNotice();
    void openingWaitsForTheEventLoop();
    void changedReachesObservers();
    void permissionAskedOfTheCentre();

private:
    QList<QUrl> m_opened;
};

void TestNoticeTap::init()
{
    m_opened.clear();
    UrlOpener::setHandler([this](const QUrl& url) {
        m_opened.append(url);
        return true;
    });
}

void TestNoticeTap::cleanup()
{
    // The handler set in init() captures this, so it is replaced before the test object can go
    // away.
    UrlOpener::setHandler({});
}

void TestNoticeTap::opensOnlyHttpsLinks_data()
{
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<QString>("opened"); // empty: nothing

    QTest::newRow("https") << QVariantMap{{"url", "https://quib.example/news?id=1"}}
                           << "https://quib.example/news?id=1";
    QTest::newRow("http") << QVariantMap{{"url", "http://quib.example/news"}} << QString();
    // QUrl lower-cases the scheme as it parses, so this row would fail if only the parsed scheme
    // were compared with https.
    QTest::newRow("upper-case scheme") << QVariantMap{{"url", "HTTPS://quib.example/"}} << QString();
    QTest::newRow("javascript") << QVariantMap{{"url", "javascript:alert(1)"}} << QString();
    QTest::newRow("file") << QVariantMap{{"url", "file:///etc/passwd"}} << QString();
    // Starts like an https link, but a host cannot hold a space, so QUrl finds it invalid.
    QTest::newRow("not a link") << QVariantMap{{"url", "https://exa mple.com"}} << QString();
    QTest::newRow("empty text") << QVariantMap{{"url", ""}} << QString();
    // A QVariant holding a QUrl converts to a string without complaint; the row expects the stored
    // type to count, not what it converts to.
    QTest::newRow("not a text") << QVariantMap{{"url", QUrl("https://quib.example/")}} << QString();
    QTest::newRow("no user info") << QVariantMap() << QString();
}

void TestNoticeTap::opensOnlyHttpsLinks()
{
    QFETCH(QVariantMap, userInfo);
    QFETCH(QString, opened);

    NoticeTap::shared().didReceive(userInfo);
    // The link opens from the event loop, after the tap has been handled.
    QCoreApplication::processEvents();
    if (opened.isEmpty())
        QVERIFY(m_opened.isEmpty());
    else
        QCOMPARE(m_opened, QList<QUrl>{QUrl(opened)});
}

void TestNoticeTap::clickOnPostedNotice()
{
    RecordingNotifications center;
    center.setDelegate(&NoticeTap::shared());
    Notice withLink{"n1",
                    "2026-12-01T00:00:00Z",
                    "Title",
                    "Text",
                    QStringLiteral("https://quib.example/n1"),
                    std::nullopt,
                    false,
                    std::nullopt};
    Notice plainLink = withLink;
    plainLink.id = "n2";
    plainLink.url = QStringLiteral("http://quib.example/n2");
    // Nothing hands the centre to CoreNotifier here, so it has to exist before the first notify().
    CoreNotifier::shared().notify(withLink);
    CoreNotifier::shared().notify(plainLink);

    // Notice "n2" is found under "quib.n2". The http notice is clicked first: had its link opened,
    // it would stand ahead of n1 in the list and the exact comparison would fail.
    QVERIFY(center.click("quib.n2"));
    QVERIFY(center.click("quib.n1"));
    QTRY_COMPARE(m_opened, QList<QUrl>{QUrl("https://quib.example/n1")});
}

void TestNoticeTap::openingWaitsForTheEventLoop()
{
    // The click handler returns before the link opens, on the main thread.
    NoticeTap::shared().didReceive({{"url", "https://quib.example/"}});
    // Must stay ahead of anything that runs the event loop; the QTRY below does run it.
    QVERIFY(m_opened.isEmpty());
    QTRY_COMPARE(m_opened.size(), 1);
}

void TestNoticeTap::changedReachesObservers()
{
    QSignalSpy changed(&CoreNotifier::shared(), &CoreNotifier::changed);
    CoreNotifier::shared().post();
    // No event loop runs in between, so post() has to emit the signal before it returns.
    QCOMPARE(changed.count(), 1);
}

void TestNoticeTap::permissionAskedOfTheCentre()
{
    RecordingNotifications center;
    CoreNotifier::requestPermission();
    QCOMPARE(center.authorizationRequests, 1);
}

QUIB_TEST_MAIN(TestNoticeTap)
#include "tst_noticetap.moc"
