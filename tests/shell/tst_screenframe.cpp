// The small pieces the shell gives to screens (glass field, screen frame, logo) and
// renders of the whole window in its main states.

#include "common/testmain.h"
#include "shellfixture.h"

#include "design/backdrop/logo.h"
#include "design/controls/glassfield.h"
#include "design/controls/quibtheme.h"
#include "screen/quibscreen.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

// Checks the colours and layout of the glass field, the screen wrapper and the logo, then saves
// pictures of the main window in six states. QTest calls init before and cleanup after each test,
// or each row of a data-driven one, so each starts with a new ShellFixture and the brand palette.
// The renders test feeds a row's status into a model, builds the window on it, brings the splash
// to the wanted point and grabs the window into a PNG. The theme and the frame clock are shared
// objects, so a change to them outlasts the test that made it.
class TestScreenFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup() { m_f.reset(); }

    void glassFieldFocus()
    {
        auto* edit = new QLineEdit;
        GlassField field(QStringLiteral("envelope.fill"), edit);
        const QuibPalette& p = QuibTheme::shared().palette();
        QCOMPARE(field.content(), edit);
        // Unfocused: no tint at all, icon in the hint colour.
        QCOMPARE(field.currentGlass().tint, std::optional<QColor>());
        QVERIFY(field.currentGlass().interactive);
        QCOMPARE(field.iconColor(), p.hint);
        field.setFocused(true);
        QColor tint = p.brand;
        // QColor compares its stored components, so the expected tint gets its alpha through the
        // same kind of float setter, not as a rounded 0-255 value.
        tint.setAlphaF(0.18f);
        QCOMPARE(field.currentGlass().tint, std::optional<QColor>(tint));
        QCOMPARE(field.iconColor(), p.brand);
        field.setFocused(false);
        QCOMPARE(field.currentGlass().tint, std::optional<QColor>());
        // The content sits beside the 22-wide icon, 18/16 in from the edges.
        field.resize(360, 60);
        // A hidden widget receives its resize event only once it is shown, so the geometry is read
        // after show().
        field.show();
        QCOMPARE(edit->geometry().left(), 18 + 22 + 12);
    }

    void screenStandsOnTheBackdrop()
    {
        auto model = m_f->make();
        auto* scroll = new QScrollArea;
        scroll->setWidget(new QWidget);
        // A plain QWidget has this off by default; turning it on first makes the check below prove
        // that quibScreen cleared it.
        scroll->widget()->setAutoFillBackground(true);
        QScopedPointer<QuibScreen> screen(quibScreen(scroll, *model));
        screen->resize(440, 700);
        screen->show();
        QVERIFY(!scroll->viewport()->autoFillBackground());
        QVERIFY(!scroll->widget()->autoFillBackground());
        QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
        QCOMPARE(screen->backdrop()->geometry(), screen->rect());
        QCOMPARE(scroll->geometry(), screen->rect());
        QCOMPARE(scroll->parentWidget(), screen->backdrop());
    }

    void logoFrame()
    {
        Logo logo(30);
        // The number given is the height; the width is 1.2 times that, 30 * 1.2 = 36.
        QCOMPARE(logo.size(), QSize(36, 30));
        QVERIFY(!QImage(QStringLiteral(":/splash-mark.png")).isNull());
    }

    // Renders of the window for people to look at.
    void renders_data()
    {
        QTest::addColumn<QJsonObject>("status");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("splash");
        QTest::newRow("splash") << loggedIn(true) << 0 << true;
        QTest::newRow("login") << loggedIn(false) << 0 << false;
        QTest::newRow("home") << QJsonObject{{"loggedIn", true}, {"state", "connected"}} << 0 << false;
        QTest::newRow("servers") << loggedIn(true) << 1 << false;
        QTest::newRow("settings") << loggedIn(true) << 2 << false;
        QTest::newRow("update") << updateRequired() << 0 << false;
    }
    void renders()
    {
        QFETCH(QJsonObject, status);
        QFETCH(int, tab);
        QFETCH(bool, splash);
        auto model = m_f->make();
        model->feed(status);
        QuibFrameClock& clock = QuibFrameClock::shared();
        if (splash) {
            // Moments before the mark lands, on a clock moved by hand.
            clock.setInstant(false);
            clock.setManual(true);
        }
        MainWindow window(*model, m_f->defaults.store(), m_f->desktop, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (splash) {
            // 45 steps of 1/60 s move the clock 0.75 s on, and the splash must still be up then.
            for (int i = 0; i < 45; ++i)
                clock.advance(1.0 / 60);
            QVERIFY(window.root()->splash());
        } else {
            window.root()->finishSplash();
        }
        // A window that shows no tabs returns null here, and the row's tab number is then not
        // used.
        if (MainTabs* tabs = window.root()->tabs())
            tabs->setTab(MainTabs::Item(tab));
        runPostedWork();
        const QImage image = window.grab().toImage();
        // grab() gives device pixels, so this size holds at a device pixel ratio of 1.
        QCOMPARE(image.size(), QSize(440, 840));
        QVERIFY(image.save(testOutputDir() + QStringLiteral("/shell-%1.png").arg(QTest::currentDataTag())));
        // The clock outlives the window and the fixture, so manual mode is switched off before the
        // next row.
        clock.setManual(false);
    }
};

QUIB_TEST_MAIN(TestScreenFrame)
#include "tst_screenframe.moc"
