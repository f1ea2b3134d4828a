// The demo service as someone trying the client meets it: what the whole window shows
// first for each state its command line can name, starting from the healthy one.

#include "common/testmain.h"
#include "shell/shellfixture.h"

#include "common/testsupport.h"
#include "design/kit/navstack.h"
#include "design/motion/revealslot.h"
#include "fakeservice/demoservice.h"
#include "home/homeview.h"
#include "home/noticesbell.h"
#include "home/pqtriesview.h"
#include "noticeviews/importantnoticehost.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QCommandLineParser>
#include <QTest>

namespace {

// The options as the demo program reads them from its command line.
DemoOptions parsed(const QStringList& arguments)
{
    // Both failure stages end in qFatal, so a mistyped option in a row stops the whole test
    // program instead of passing as some other state.
    QCommandLineParser parser;
    DemoOptions::declare(parser);
    // QCommandLineParser takes the first entry as the program's name and skips it, so "demo" has
    // to lead the list or the first option would be lost.
    if (!parser.parse(DemoOptions::withSizes(QStringList{QStringLiteral("demo")} + arguments)))
        qFatal("%s", qPrintable(parser.errorText()));
    QString wrong;
    const DemoOptions options = DemoOptions::parse(parser, &wrong);
    if (!wrong.isEmpty())
        qFatal("%s", qPrintable(wrong));
    return options;
}

// What the demo program says is wrong with its command line; empty when nothing is.
QString refusal(const QStringList& arguments)
{
    QCommandLineParser parser;
    DemoOptions::declare(parser);
    // The same two stages as parsed(), in the same order, but the text is handed back so a test
    // can look into it.
    if (!parser.parse(DemoOptions::withSizes(QStringList{QStringLiteral("demo")} + arguments)))
        return parser.errorText();
    QString wrong;
    // The options themselves are dropped here; only the text left in `wrong` counts.
    DemoOptions::parse(parser, &wrong);
    return wrong;
}

// What the window shows, in words a failure message can print.
enum Shown {
    // Each value is its own bit, so one int can hold several at once: home with the crash block is
    // 1 | 16 = 17. A new entry needs the next free power of two.
    home = 1,
    update = 2,
    login = 4,
    popup = 8,
    crash = 16,
    special = 32,
    pqCard = 64,
    pqMissing = 128
};

} // namespace

// Each test builds on a fresh fixture from init(). Most go through start(), which puts the demo,
// the model and the window on it in that order; longLists() needs no window and sets up only the
// first two.
class TestDemoStates : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    std::unique_ptr<DemoService> m_demo;
    std::unique_ptr<OpenModel> m_model;
    std::unique_ptr<MainWindow> m_window;

    void start(const QStringList& arguments)
    {
        m_demo = std::make_unique<DemoService>(m_f->fake(), parsed(arguments));
        m_demo->setStepMs(1);
        m_model = m_f->make<OpenModel>();
        // The status is in before the window is built, so the first screen is chosen from a known
        // state.
        awaitTask(m_model->refreshStatus());
        m_window = std::make_unique<MainWindow>(*m_model, m_f->defaults.store(), m_f->desktop, 900);
        m_window->show();
        m_window->root()->finishSplash();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The notices are loaded with the window already up, so what they bring has to appear on a
        // live screen.
        awaitTask(m_model->loadNotices());
    }

    // Null when there are no tabs or when the root of their stack is not a HomeView, so callers
    // must check it.
    HomeView* homeView() const
    {
        MainTabs* tabs = m_window->root()->tabs();
        return tabs ? qobject_cast<HomeView*>(tabs->stack()->root()) : nullptr;
    }

    int shown() const
    {
        RootView* root = m_window->root();
        HomeView* h = homeView();
        // Home counts only with nothing over it. The blocks inside it are read without this test,
        // which is how a crash under the update gives 2 | 16 = 18 with no home bit.
        const bool onTop = !root->updateView() && !(root->noticeHost() && root->noticeHost()->isVisible());
        return (h && h->isVisible() && onTop ? home : 0) | (root->updateView() ? update : 0) |
               (root->login() ? login : 0) | (root->noticeHost() && root->noticeHost()->card() ? popup : 0) |
               (h && h->parts().crash->isShown() ? crash : 0) |
               (h && h->parts().special->isShown() ? special : 0) |
               (h && h->parts().pq->shows() == PQTriesView::Shows::card ? pqCard : 0) |
               (h && h->pqLine() == 2 ? pqMissing : 0);
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<ShellFixture>(); }
    void cleanup()
    {
        // Users go before what they were built on: the window was made over the model, and the
        // demo over the fixture's service. Left alone, they would outlive the fixture that the
        // next init() replaces.
        m_window.reset();
        m_model.reset();
        m_demo.reset();
        m_f.reset();
    }

    void firstScreen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("expected");
        // QTest checks a cell's type against its column. A lone enumerator has the type Shown, so
        // it is cast to int.
        QTest::newRow("healthy") << QStringList() << int(home);
        QTest::newRow("update required") << QStringList{"--update-required"} << int(update);
        QTest::newRow("crashed") << QStringList{"--crashed"} << int(home | crash);
        QTest::newRow("logged out") << QStringList{"--logged-out"} << int(login);
        QTest::newRow("important notice") << QStringList{"--important-notice"} << int(popup);
        QTest::newRow("special mode") << QStringList{"--special-mode"} << int(home | special);
        QTest::newRow("post-quantum failed") << QStringList{"--post-quantum=failed"} << int(home | pqCard);
        QTest::newRow("post-quantum missing")
            << QStringList{"--post-quantum", "missing"} << int(home | pqMissing);
        QTest::newRow("crash under the update")
            << QStringList{"--update-required", "--crashed"} << int(update | crash);
    }
    void firstScreen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, expected);
        start(arguments);
        // Polling stops at the first match, which may be a passing state: a healthy home reads 1
        // until a late card would make it 65. Hence the second comparison below.
        QTRY_COMPARE(shown(), expected);
        // Nothing more comes once the replies are in.
        QTRY_VERIFY(m_f->service.drained());
        QCOMPARE(shown(), expected);
    }

    // The healthy demo has something in each place a newcomer looks.
    void healthyHasContent()
    {
        start({});
        // start() does not load the profiles itself, so they are waited for; the notices were
        // awaited there and can be checked at once.
        QTRY_VERIFY(m_model->profiles().size() >= 20);
        QVERIFY(m_model->notices().size() >= 3);
        QTRY_VERIFY(homeView() && homeView()->parts().bell->badge());
        QVERIFY(m_model->status().game.has_value());
        QVERIFY(!m_model->status().crashed.value_or(false));
        QVERIFY(!m_model->status().update.has_value());
    }

    void longLists_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("notices");
        QTest::newRow("usual") << QStringList() << 30 << 4;
        QTest::newRow("bare sizes") << QStringList{"--many-servers", "--many-notices"} << 1000 << 10000;
        QTest::newRow("given sizes") << QStringList{"--many-servers=75", "--many-notices=300"} << 75 << 300;
        // The flag at the end must still be read as an option after a size given as a separate
        // word.
        QTest::newRow("sizes after a space")
            << QStringList{"--many-servers", "75", "--many-notices", "300", "--connected"} << 75 << 300;
    }
    void unreadableOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named"); // what the error names
        QTest::newRow("a size that is no count") << QStringList{"--many-apps", "lots"} << "lots";
        // The option already has its 5, so 10000 is a leftover word and must not replace it.
        QTest::newRow("a word after a given size") << QStringList{"--many-apps=5", "10000"} << "10000";
        QTest::newRow("a word after a flag") << QStringList{"--connected", "yes"} << "yes";
        QTest::newRow("an unknown option") << QStringList{"--many-things=5"} << "many-things";
    }
    void unreadableOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        // An accepted command line gives an empty text, which contains none of the names, so
        // wrongly accepting a row fails here too.
        const QString error = refusal(arguments);
        QVERIFY2(error.contains(named), qPrintable(error));
        // The counter-check: well-formed detached values must pass, or refusing everything would
        // satisfy the rows.
        QVERIFY(refusal(QStringList{"--many-apps", "10000", "--post-quantum", "on"}).isEmpty());
    }
    void longLists()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, servers);
        QFETCH(int, notices);
        m_demo = std::make_unique<DemoService>(m_f->fake(), parsed(arguments));
        m_model = m_f->make<OpenModel>();
        awaitTask(m_model->refreshStatus());
        awaitTask(m_model->loadProfiles(false));
        awaitTask(m_model->loadNotices());
        QCOMPARE(m_model->profiles().size(), servers);
        QCOMPARE(m_model->notices().size(), notices);
        // A set drops repeats, so two servers sharing a name among 75 would leave 74 and fail the
        // comparison.
        QSet<QString> names;
        for (const Profile& p : m_model->profiles())
            names.insert(p.name);
        QCOMPARE(names.size(), servers);
    }

    void connectFails()
    {
        start({QStringLiteral("--connect-fails")});
        HomeView* h = homeView();
        QVERIFY(h);
        awaitTask(m_model->connect());
        // The attempt is over by now, but the slot is polled because the view may open it on a
        // later turn.
        QTRY_VERIFY(h->parts().findSlot->isShown());
        QCOMPARE(h->messageText(), QStringLiteral("Не удалось подключиться"));
    }
};

QUIB_TEST_MAIN(TestDemoStates)
#include "tst_demostates.moc"
