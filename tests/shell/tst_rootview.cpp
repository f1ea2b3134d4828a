// The root view's layers and their conditions, and the notice reload on activation.

#include "common/testmain.h"
#include "shellfixture.h"

#include "common/fixtures.h"
#include "common/testsupport.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"

#include "design/motion/quibmotion.h"
#include "design/motion/quibtransitionlayer.h"
#include "login/loginview.h"
#include "noticeviews/importantnoticehost.h"
#include "noticeviews/updaterequiredview.h"
#include "shell/maintabs.h"
#include "shell/rootview.h"
#include "switches/powercontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

class TestRootView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;

    // The layers from the bottom up, as drawn.
    static int zOf(const RootView& root, const QWidget* layer)
    {
        const auto children = root.backdrop()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return int(children.indexOf(const_cast<QWidget*>(layer)));
    }

    // Whether the focused control shows its ring, drawn by itself or as a halo.
    static bool ringShown(QWidget* w)
    {
        if (auto* plain = qobject_cast<QuibPlainButton*>(w))
            return plain->focusRingShown();
        if (auto* power = qobject_cast<PowerControl*>(w))
            return power->focusRingShown();
        const FocusHalo* halo = FocusHalo::of(w);
        return halo && halo->shown();
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<ShellFixture>(); }
    void cleanup() { m_f.reset(); }

    void splashCoversEverything()
    {
        auto model = m_f->make();
        model->feed(updateRequired());
        RootView root(*model);
        root.resize(440, 840);
        root.show();
        QVERIFY(root.splash());
        QVERIFY(root.splashView());
        QCOMPARE(root.splashView()->geometry(), root.rect());
        QVERIFY(root.splashView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Topmost of all layers, the content included.
        const auto layers = root.backdrop()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(layers.last(), root.splashView());
        QCOMPARE(root.backdrop()->geometry(), root.rect());
        // The content stands inside the backdrop, so its glass sees it.
        QVERIFY(root.tabs());
        QCOMPARE(root.tabs()->parentWidget()->parentWidget(), root.backdrop());
        QCOMPARE(root.tabs()->parentWidget()->geometry(), root.rect());
        // Neither the popup nor the update screen while the splash shows.
        QVERIFY(!root.updateView());
        QVERIFY(!root.noticeHost());
    }

    void layers_data()
    {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<bool>("splashDone");
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("update");
        QTest::newRow("logged out, splash") << loggedIn(false) << false << false << false << false;
        QTest::newRow("logged out") << loggedIn(false) << true << false << false << false;
        QTest::newRow("logged in, splash") << loggedIn(true) << false << true << false << false;
        QTest::newRow("logged in") << loggedIn(true) << true << true << true << false;
        QTest::newRow("update, splash") << updateRequired() << false << true << false << false;
        QTest::newRow("update") << updateRequired() << true << true << false << true;
    }
    void layers()
    {
        QFETCH(QJsonObject, status);
        QFETCH(bool, splashDone);
        QFETCH(bool, tabs);
        QFETCH(bool, notice);
        QFETCH(bool, update);
        auto model = m_f->make();
        model->feed(status);
        model->setVpnKnown(true);
        RootView root(*model);
        root.resize(440, 840);
        if (splashDone)
            root.finishSplash();
        QCOMPARE(root.splash(), !splashDone);
        QCOMPARE(bool(root.splashView()), !splashDone);
        QCOMPARE(bool(root.tabs()), tabs);
        QCOMPARE(bool(root.login()), !tabs);
        QCOMPARE(bool(root.noticeHost()), notice);
        QCOMPARE(bool(root.updateView()), update);
        if (update)
            QVERIFY(zOf(root, root.updateView()->parentWidget()) > zOf(root, root.tabs()->parentWidget()));
        if (notice)
            QVERIFY(zOf(root, root.noticeHost()) > zOf(root, root.tabs()->parentWidget()));
    }

    void followsTheModel()
    {
        auto model = m_f->make();
        model->feed(loggedIn(false));
        RootView root(*model);
        root.resize(440, 840);
        root.finishSplash();
        QVERIFY(root.login());

        // Login: the tabs come, on the home tab, with the popup above them.
        model->feed(loggedIn(true));
        QVERIFY(root.tabs());
        QCOMPARE(root.tabs()->tab(), MainTabs::Item::home);
        QVERIFY(root.noticeHost());

        // An update takes the popup away; postponing it brings the popup back.
        model->feed(updateRequired());
        QVERIFY(root.updateView());
        QVERIFY(!root.noticeHost());
        model->setUpdateLater(true);
        QVERIFY(!root.updateView());
        QVERIFY(root.noticeHost());

        // Logout: back to the login screen, and the popup goes with the tabs.
        root.tabs()->setTab(MainTabs::Item::settings);
        model->feed(loggedIn(false));
        QVERIFY(root.login());
        QVERIFY(!root.tabs());
        QVERIFY(!root.noticeHost());

        // The next login starts the tabs anew on home.
        model->feed(loggedIn(true));
        QCOMPARE(root.tabs()->tab(), MainTabs::Item::home);
    }

    void startFocusesTheFirstControl()
    {
        // A logged-in start: the focus is on the screen's first control, without a ring
        // until a key is pressed.
        auto model = m_f->make();
        model->feed(loggedIn(true));
        model->setVpnKnown(true);
        RootView root(*model);
        root.resize(440, 840);
        root.show();
        QApplication::setActiveWindow(&root);
        QVERIFY(QTest::qWaitForWindowActive(&root));
        QVERIFY(root.tabs());
        QTRY_VERIFY(QApplication::focusWidget() && root.tabs()->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(!ringShown(QApplication::focusWidget()));
    }

    void ringAfterLaterOnlyFromKeys_data()
    {
        QTest::addColumn<bool>("key");
        QTest::newRow("click") << false;
        QTest::newRow("key") << true;
    }
    void ringAfterLaterOnlyFromKeys()
    {
        // "Позже" takes the update screen away: the tabs' control gets the focus, with
        // the ring only when "Позже" was pressed by a key.
        QFETCH(bool, key);
        auto model = m_f->make();
        model->feed(updateRequired());
        model->setVpnKnown(true);
        RootView root(*model);
        root.resize(440, 840);
        root.show();
        QApplication::setActiveWindow(&root);
        QVERIFY(QTest::qWaitForWindowActive(&root));
        root.finishSplash();
        QTRY_VERIFY(root.updateView() && root.updateView()->parts().later->isVisible());
        QAbstractButton* later = root.updateView()->parts().later;
        QTRY_VERIFY(later->isEnabled());
        if (key) {
            later->setFocus(Qt::TabFocusReason);
            QTest::keyClick(later, Qt::Key_Space);
        } else {
            QTest::mouseClick(later, Qt::LeftButton);
        }
        QTRY_VERIFY(!root.updateView());
        QTRY_VERIFY(QApplication::focusWidget() && root.tabs()->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(ringShown(QApplication::focusWidget()), key);
    }

    // Logging in swaps the login screen for the tabs: a cross-fade once the splash is gone,
    // at once under it (nobody sees the swap there, and no snapshots are taken for one).
    void loginSwap_data()
    {
        QTest::addColumn<bool>("underSplash");
        QTest::newRow("after the splash: cross-fade") << false;
        QTest::newRow("under the splash: at once") << true;
    }
    void loginSwap()
    {
        QFETCH(bool, underSplash);
        QuibFrameClock::shared().setInstant(false);
        QuibFrameClock::shared().setManual(true);
        auto model = m_f->make();
        model->feed(loggedIn(false));
        model->setVpnKnown(true);
        RootView root(*model);
        root.resize(440, 840);
        if (underSplash) {
            root.show();
            QVERIFY(QTest::qWaitForWindowExposed(&root));
            QVERIFY(root.splashView() && root.splashView()->covers());
        } else {
            root.finishSplash();
        }
        QPointer<QWidget> loginLayer = root.login()->parentWidget();
        model->feed(loggedIn(true));
        QVERIFY(root.tabs());
        const auto* arriving = static_cast<QuibTransitionLayer*>(root.tabs()->parentWidget());
        if (underSplash) {
            QVERIFY(!arriving->animating());
            QCOMPARE(arriving->currentLift().opacity, 1.0);
            QVERIFY(root.tabs()->isVisible());
        } else {
            // Mid-way both are there: the login screen fading out under the arriving tabs.
            QuibFrameClock::shared().advance(0.1);
            QVERIFY(loginLayer);
            const double opacity = arriving->currentLift().opacity;
            QVERIFY2(opacity > 0.0 && opacity < 1.0, qPrintable(QString::number(opacity)));
            for (int i = 0; i < 120; ++i)
                QuibFrameClock::shared().advance(1.0 / 60);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!loginLayer);
        QuibFrameClock::shared().setManual(false);
    }

    // A report that changes no layer keeps their order as it is: moving a layer, even to
    // where it already is, repaints the whole window on every poll.
    void reportsKeepTheLayersWhereTheyAre()
    {
        auto model = m_f->make();
        model->feed(loggedIn(true));
        RootView root(*model);
        root.resize(440, 840);
        root.finishSplash();
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        runPostedWork();
        struct ReorderCounter : QObject
        {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::ZOrderChange;
                return false;
            }
        } reorders;
        const auto layers = root.backdrop()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* layer : layers)
            layer->installEventFilter(&reorders);
        QJsonObject next = loggedIn(true);
        next.insert(QStringLiteral("down"), 4096); // a new report that moves no layer
        model->feed(next);
        QCOMPARE(reorders.count, 0);
        QCOMPARE(root.backdrop()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly), layers);
    }

    // The update screen is opaque: once it stands in, what changes under it paints
    // nothing, neither there nor over it; when it goes, the tabs paint again.
    void updateScreenStopsPaintsUnderIt()
    {
        auto model = m_f->make();
        model->feed(updateRequired());
        RootView root(*model);
        root.resize(440, 840);
        root.finishSplash();
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QVERIFY(root.updateView());
        QTRY_VERIFY(!static_cast<QuibTransitionLayer*>(root.updateView()->parentWidget())->animating());
        runPostedWork();

        PaintCounter over(root.updateView()), under(root.tabs());
        root.tabs()->update();
        for (QWidget* w : root.tabs()->findChildren<QWidget*>())
            w->update();
        runPostedWork();
        QCOMPARE(over.count, 0);
        QCOMPARE(under.count, 0);

        model->setUpdateLater(true);
        QVERIFY(!root.updateView());
        QTRY_VERIFY(under.count > 0);
    }

    // At start-up the status is not known yet: neither the backdrop nor a screen is made
    // for its guess; the look and the screen the first status gives come once, while the
    // splash still covers them.
    void startUpRendersTheBackdropOnce_data()
    {
        QTest::addColumn<bool>("in");
        QTest::newRow("logged in") << true;
        QTest::newRow("logged out") << false;
    }
    void startUpRendersTheBackdropOnce()
    {
        QFETCH(bool, in);
        QuibFrameClock::shared().setInstant(false);
        QuibFrameClock::shared().setManual(true); // the splash stands still
        m_f->fake().on(Endpoints::status,
                       FakeService::Reply::json(in ? statusJson() : statusJson(R"("loggedIn":false)")));
        auto model = m_f->make();
        // A size no other test uses: its pictures are not in the cache yet.
        const QSize size(440, in ? 811 : 813);
        const quint64 before = Backdrop::renderCount();
        {
            RootView root(*model);
            root.resize(size);
            root.show();
            QVERIFY(QTest::qWaitForWindowExposed(&root));
            runPostedWork();
            QVERIFY(root.splashView() && root.splashView()->covers());
            QCOMPARE(Backdrop::renderCount(), before);
            QVERIFY(root.backdrop()->image().isNull());
            QVERIFY(!root.tabs() && !root.login());

            auto started = model->start();
            QTRY_VERIFY(model->vpnKnown());
            QCOMPARE(bool(root.tabs()), in);
            QCOMPARE(bool(root.login()), !in);
            QCOMPARE(Backdrop::renderCount(), before + 1);
            QCOMPARE(root.backdrop()->image().size(), size);
            QCOMPARE(root.backdrop()->accent(), in ? quibAccent(false) : QuibTheme::shared().palette().brand);
            runPostedWork();
            QCOMPARE(Backdrop::renderCount(), before + 1);
            QCOMPARE(root.backdrop()->fade(), 1.0);
            // The tabs' own backdrop shows the same look: it comes from the cache.
            root.finishSplash();
            runPostedWork();
            root.repaint();
            QCOMPARE(Backdrop::renderCount(), before + 1);
        }
        QuibFrameClock::shared().setManual(false);
    }

    void themeFadeRendersTheBackdropOnce()
    {
        // A change of theme renders the backdrop's new look once, with the new palette's
        // accent, and cross-fades to it: no frame of the theme's fade renders another.
        QuibFrameClock::shared().setInstant(false);
        QuibFrameClock::shared().setManual(true);
        m_f->fake().on(Endpoints::status, FakeService::Reply::json(statusJson()));
        auto model = m_f->make();
        QuibTheme& theme = QuibTheme::shared();
        const QuibPalette was = theme.target();
        const QuibPalette& next = was.id == u"day" ? QuibPalette::night() : QuibPalette::day();
        {
            RootView root(*model);
            root.resize(440, 817); // a size no other test uses: nothing of it is cached
            root.show();
            QVERIFY(QTest::qWaitForWindowExposed(&root));
            auto started = model->start();
            QTRY_VERIFY(root.tabs());
            root.finishSplash();
            runPostedWork();
            root.repaint();
            const quint64 before = Backdrop::renderCount();
            theme.setPalette(next, QuibMotion::themeFade());
            for (int i = 0; i < 60; ++i) {
                QuibFrameClock::shared().advance(1.0 / 60);
                root.repaint();
            }
            QCOMPARE(theme.palette(), next);
            QCOMPARE(root.backdrop()->fade(), 1.0);
            QCOMPARE(root.backdrop()->accent(), quibAccent(next, false));
            QCOMPARE(Backdrop::renderCount(), before + 1);
        }
        theme.setPalette(was);
        QuibFrameClock::shared().setManual(false);
    }

    void splashFinishesByItself()
    {
        auto model = m_f->make();
        RootView root(*model);
        root.resize(440, 840);
        root.show();
        QTRY_VERIFY_WITH_TIMEOUT(!root.splash(), 5000);
        QVERIFY(!root.splashView());
    }

    void activationAsksForNotices_data()
    {
        QTest::addColumn<bool>("in");
        QTest::newRow("logged in") << true;
        QTest::newRow("logged out") << false;
    }
    void activationAsksForNotices()
    {
        QFETCH(bool, in);
        m_f->service.service.on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        auto model = m_f->make();
        model->feed(loggedIn(in));
        RootView root(*model);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(m_f->service.drained());
        QCOMPARE(m_f->service.service.count(Endpoints::notices), 0);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        if (in) {
            QTRY_COMPARE(m_f->service.service.count(Endpoints::notices), 1);
        } else {
            QVERIFY(m_f->service.drained());
            QCOMPARE(m_f->service.service.count(Endpoints::notices), 0);
        }
    }
};

QUIB_TEST_MAIN(TestRootView)
#include "tst_rootview.moc"
