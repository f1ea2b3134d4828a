// The switch gallery: one live card per style, choosing one stores it and the home
// screen follows at once, each demo flips only itself.
#include "common/testmain.h"
#include "common/testsupport.h"
#include "home/homeview.h"
#include "model/testmodel.h"
#include "platform/userdefaults.h"
#include "switches/burstring.h"
#include "switches/coveredtoggle.h"
#include "switches/powercontrol.h"
#include "switches/switchstyle.h"
#include "switchfixture.h"
#include "switchgallery/switchgallery.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

namespace {
struct GalleryFixture
{
    IsolatedDefaults defaults;
    ServiceFixture service;
    FakeClock clock;
    SwitchFixture switches;
    TestModel model{*service.core, clock};
};
} // namespace

class TestSwitchGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsEveryStyleInOrder()
    {
        GalleryFixture f;
        SwitchGallery gallery(f.model);
        QCOMPARE(gallery.windowTitle(), QStringLiteral("Выключатель"));
        QStringList names;
        for (SwitchCard* card : gallery.findChildren<SwitchCard*>())
            names << card->objectName();
        const QStringList expected{"classic", "hoodie", "breaker", "toggle", "ignition", "vault", "slider"};
        QCOMPARE(names, expected);
        for (SwitchStyle style : SwitchStyles::allCases()) {
            PowerControl* demo = gallery.demo(style);
            QCOMPARE(int(demo->style()), int(style));
            QCOMPARE(demo->zoom(), 0.8);
            const bool flat = style == SwitchStyle::classic || style == SwitchStyle::slider;
            QCOMPARE(demo->height(), flat ? 120 : 260);
            QVERIFY(!demo->state().on);
            QVERIFY(!demo->state().pending);
        }
        // The default is chosen: its card has the check mark, every other one the button.
        QVERIFY(gallery.card(SwitchStyle::classic)->isChosen());
        QVERIFY(!gallery.card(SwitchStyle::vault)->isChosen());
    }

    // An unknown stored text marks no card; choosing repairs it and the home screen,
    // which drew the rocker meanwhile, follows at once.
    void choosingStoresTheStyleAndHomeFollows()
    {
        GalleryFixture f;
        f.defaults.store().set(QStringLiteral("switchStyle"), QStringLiteral("Vault"));
        SwitchGallery gallery(f.model);
        HomeView home(f.model, [] {});
        for (SwitchStyle style : SwitchStyles::allCases())
            QVERIFY(!gallery.card(style)->isChosen());
        QCOMPARE(int(home.parts().power->style()), int(SwitchStyle::classic));

        Haptics::shared().clear();
        auto* choose = static_cast<QAbstractButton*>(gallery.card(SwitchStyle::vault)->parts().choose);
        choose->click();
        QCOMPARE(f.defaults.store().value(QStringLiteral("switchStyle")).toString(), QStringLiteral("vault"));
        QVERIFY(gallery.card(SwitchStyle::vault)->isChosen());
        QVERIFY(!gallery.card(SwitchStyle::vault)->parts().choose->isVisibleTo(&gallery));
        QVERIFY(gallery.card(SwitchStyle::vault)->parts().check->isVisibleTo(&gallery));
        QCOMPARE(int(home.parts().power->style()), int(SwitchStyle::vault));
        QCOMPARE(Haptics::shared().requests(), QList<Haptics::Kind>{Haptics::Kind::selection});

        static_cast<QAbstractButton*>(gallery.card(SwitchStyle::hoodie)->parts().choose)->click();
        QVERIFY(!gallery.card(SwitchStyle::vault)->isChosen());
        QVERIFY(gallery.card(SwitchStyle::hoodie)->isChosen());
        QCOMPARE(int(home.parts().power->style()), int(SwitchStyle::hoodie));
        // The home screen makes room for the taller figure.
        QVERIFY(home.parts().power->sizeHint().height() >= 300);
    }

    // A click on a demo flips only that demo and never changes the chosen style; the
    // covered toggle's demo lifts its cover first, like the real one.
    void demosFlipOnlyThemselves()
    {
        GalleryFixture f;
        SwitchGallery gallery(f.model);
        gallery.resize(440, 900);
        gallery.show();
        PowerControl* breaker = gallery.demo(SwitchStyle::breaker);
        SwitchFixture::click(breaker->view(), breaker->view()->frameRect().center());
        QVERIFY(gallery.demoOn(SwitchStyle::breaker));
        QVERIFY(breaker->state().on);
        QCOMPARE(breaker->state().accent, QuibTheme::shared().palette().brand);
        QVERIFY(!gallery.demoOn(SwitchStyle::vault));
        QVERIFY(!gallery.demo(SwitchStyle::vault)->state().on);
        QCOMPARE(gallery.chosen(), QStringLiteral("classic"));
        SwitchFixture::click(breaker->view(), breaker->view()->frameRect().center());
        QVERIFY(!breaker->state().on);
        QCOMPARE(breaker->state().accent, QuibTheme::shared().palette().orange);

        PowerControl* toggle = gallery.demo(SwitchStyle::toggle);
        auto* view = toggle->viewAs<CoveredToggle>();
        SwitchFixture::click(view, view->socketCentre());
        QVERIFY(view->isOpen());
        QVERIFY(!gallery.demoOn(SwitchStyle::toggle));
        SwitchFixture::click(view, view->socketCentre());
        QVERIFY(gallery.demoOn(SwitchStyle::toggle));
        // Turning a demo on plays the success haptic and the burst, like the real control.
        QVERIFY(Haptics::shared().requests().contains(Haptics::Kind::success));
        QCOMPARE(toggle->ring()->fireCount(), 1);
    }

    void rendersTheGallery_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::newRow("night") << "night";
        QTest::newRow("day") << "day";
    }
    void rendersTheGallery()
    {
        QFETCH(QString, palette);
        GalleryFixture f;
        QuibTheme::shared().setPalette(palette == QLatin1String("day") ? QuibPalette::day()
                                                                       : QuibPalette::night());
        f.defaults.store().set(QStringLiteral("switchStyle"), QStringLiteral("breaker"));
        SwitchGallery gallery(f.model);
        gallery.resize(440, 2200);
        gallery.show();
        PowerControl* ignition = gallery.demo(SwitchStyle::ignition);
        SwitchFixture::click(ignition->view(), ignition->view()->frameRect().center());
        f.switches.run(2.0);
        QDir().mkpath(testOutputDir());
        QVERIFY(gallery.grab().save(
            QDir(testOutputDir()).filePath(QStringLiteral("switchgallery-%1.png").arg(palette))));
    }
};

QUIB_TEST_MAIN(TestSwitchGallery)
#include "tst_switchgallery.moc"
