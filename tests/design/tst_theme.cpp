// Palettes, their resolution from the stored choice, and the theme's change rules.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/controls/quibtheme.h"
#include "design/controls/quibthemeroot.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/quibmotion.h"
#include "platform/desktopprobes.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cmath>

// Checks how a stored choice and the desktop's colour scheme become a palette, and how the shared
// theme moves from one palette to the next. The theme and the frame clock are shared by all the
// tests here, so init takes manual control of the clock and cleanup gives it back together with
// the brand palette. Fades then progress only when a test advances the clock. The last two tests
// reach the theme through a QuibThemeRoot, which reacts to an isolated store and to a desktop
// whose scheme the test sets.
class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QuibFrameClock::shared().setManual(true); }
    void cleanup()
    {
        QuibFrameClock::shared().setManual(false);
        // The test framework calls this after a failed test too, so a palette left half-way
        // through a fade does not become the next test's start.
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("palette");
        QTest::newRow("night") << "night" << false << "night";
        // The desktop disagrees with the choice here, so a resolve that let it win would give
        // night.
        QTest::newRow("day on dark system") << "day" << true << "day";
        QTest::newRow("auto dark") << "auto" << true << "night";
        QTest::newRow("auto light") << "auto" << false << "day";
        QTest::newRow("brand") << "brand" << false << "brand";
        // Anything but the exact words night, day and auto ends at brand. The last two rows have a
        // dark desktop, which shows that it does not turn the fallback into night.
        QTest::newRow("empty") << "" << false << "brand";
        QTest::newRow("unknown") << "sepia" << true << "brand";
        QTest::newRow("case matters") << "Night" << true << "brand";
    }
    void resolve()
    {
        QFETCH(QString, choice);
        QFETCH(bool, systemDark);
        QFETCH(QString, palette);
        QCOMPARE(QuibPalette::resolve(choice, systemDark).id, palette);
    }

    // initial takes no desktop scheme, so auto has to settle on something: night.
    // autoCorrectsWhenFirstShown covers how that guess is put right.
    void initialTakesAutoAsNight()
    {
        QCOMPARE(QuibPalette::initial(QStringLiteral("auto")).id, QStringLiteral("night"));
        QCOMPARE(QuibPalette::initial(QStringLiteral("day")).id, QStringLiteral("day"));
        QCOMPARE(QuibPalette::initial(QString()).id, QStringLiteral("brand"));
    }

    void paletteValues()
    {
        const QuibPalette& brand = QuibPalette::brandPalette();
        QVERIFY(brand.dark);
        QVERIFY(!brand.glassTint && !brand.glassEdge);
        QCOMPARE(brand.background, QColor(0x07, 0x10, 0x0D));
        const QuibPalette& night = QuibPalette::night();
        // QColor keeps alpha at limited precision, so 0.35 is compared with a tolerance.
        QVERIFY(std::abs(night.glassTint->alphaF() - 0.35) < 1e-3);
        QVERIFY(!night.glassEdge);
        const QuibPalette& day = QuibPalette::day();
        QVERIFY(!day.dark);
        // rgb() reports an opaque colour, so this compares the colour alone and the next line
        // checks the alpha.
        QCOMPARE(day.glassTint->rgb(), QColor(Qt::white).rgb());
        QVERIFY(std::abs(day.glassTint->alphaF() - 0.9) < 1e-3);
        QCOMPARE(day.glassEdge->rgb(), QColor(Qt::black).rgb());
        QVERIFY(std::abs(day.glassEdge->alphaF() - 0.06) < 1e-3);
        QCOMPARE(day.vignette, 0.0);
        QVERIFY(brand != night && night != day);
    }

    void storingEqualPaletteNotifiesNobody()
    {
        QuibTheme& theme = QuibTheme::shared();
        theme.setPalette(QuibPalette::night());
        // The spy is attached after the first change, so it counts only what follows.
        QSignalSpy spy(&theme, &QuibTheme::paletteChanged);
        theme.setPalette(QuibPalette::night());
        theme.setPalette(QuibPalette::night(), QuibMotion::themeFade());
        QCOMPARE(spy.count(), 0);
        // A different palette does notify, which proves that the zero above is not a deaf spy.
        theme.setPalette(QuibPalette::day());
        QCOMPARE(spy.count(), 1);
    }

    void crossFade()
    {
        QuibTheme& theme = QuibTheme::shared();
        theme.setPalette(QuibPalette::night());
        theme.setPalette(QuibPalette::day(), QuibMotion::themeFade());
        // The target is the new palette as soon as the fade begins, while palette() holds the
        // blend.
        QCOMPARE(theme.target().id, QStringLiteral("day"));
        QuibFrameClock::shared().advance(0.05);
        // Mid-way the background lies between the two palettes' backgrounds.
        const int mid = theme.palette().background.red();
        QVERIFY2(mid > QuibPalette::night().background.red() && mid < QuibPalette::day().background.red(),
                 qPrintable(QString::number(mid)));
        // 120 steps of 1/60 s add 2 s, enough for the fade to end on exactly the day palette.
        for (int i = 0; i < 120; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QCOMPARE(theme.palette(), QuibPalette::day());
    }

    void rootFollowsChoiceAndDesktop()
    {
        IsolatedDefaults defaults;
        DesktopProbes desktop;
        desktop.setColorScheme(false);
        QuibTheme& theme = QuibTheme::shared();
        QWidget window;
        QuibThemeRoot root(&window, defaults.store(), desktop);

        // No value stored: brand and a dark window.
        QVERIFY(root.darkScheme());
        window.show();
        QCOMPARE(theme.target().id, QStringLiteral("brand"));

        // The store's change reaches the theme without the event loop running. The target is
        // compared, since the visible palette may still be fading.
        defaults.store().set(QStringLiteral("theme"), "auto");
        QCOMPARE(theme.target().id, QStringLiteral("day"));
        QVERIFY(!root.darkScheme());
        desktop.setColorScheme(true);
        QCOMPARE(theme.target().id, QStringLiteral("night"));

        // A fixed choice ignores the desktop.
        defaults.store().set(QStringLiteral("theme"), "day");
        QSignalSpy spy(&theme, &QuibTheme::paletteChanged);
        // The fade to day has to end first, and its signals are cleared. The zero below then
        // speaks only of the two desktop switches.
        for (int i = 0; i < 120; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        spy.clear();
        desktop.setColorScheme(false);
        desktop.setColorScheme(true);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(theme.target().id, QStringLiteral("day"));
        QCOMPARE(window.palette().color(QPalette::Window), QuibPalette::day().background);
    }

    void autoCorrectsWhenFirstShown()
    {
        IsolatedDefaults defaults;
        defaults.store().set(QStringLiteral("theme"), "auto");
        DesktopProbes desktop;
        desktop.setColorScheme(false);
        QuibTheme::shared().setPalette(QuibPalette::initial(QStringLiteral("auto")));
        QWidget window;
        QuibThemeRoot root(&window, defaults.store(), desktop);
        // Building the root leaves the guessed night in place although the desktop is light.
        // Showing the window is what corrects it to day.
        QCOMPARE(QuibTheme::shared().target().id, QStringLiteral("night"));
        window.show();
        QCOMPARE(QuibTheme::shared().target().id, QStringLiteral("day"));
    }
};

QUIB_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
