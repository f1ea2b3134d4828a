// The six drawn styles besides the rocker: their timed steps on the virtual clock,
// effects only on changes, clicks and the accessibility press, idle cost, and a sheet
// of every style off, pending and on per palette.
#include "common/testmain.h"
#include "common/testsupport.h"
#include "switches/breakerswitch.h"
#include "switches/classicswitch.h"
#include "switches/coveredtoggle.h"
#include "switches/hoodiefigure.h"
#include "switches/ignitionbutton.h"
#include "switches/powercontrol.h"
#include "switches/slidetoprotect.h"
#include "switches/switchstyle.h"
#include "switches/vaultdial.h"
#include "switchfixture.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(SwitchStyle)

class TestSwitchStyles : public QObject
{
    Q_OBJECT

    static void styleRows()
    {
        QTest::addColumn<SwitchStyle>("style");
        for (SwitchStyle s : SwitchStyles::allCases())
            QTest::newRow(qPrintable(SwitchStyles::rawValue(s))) << s;
    }

private Q_SLOTS:
    // Every style has its own view; a click on its drawing and the accessibility press
    // both call the action (the covered toggle's cover is lifted first by a pointer).
    void eachStyleDrawsItsOwnView_data()
    {
        QTest::addColumn<SwitchStyle>("style");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QSizeF>("frame");
        QTest::newRow("classic") << SwitchStyle::classic << "ClassicSwitch" << QSizeF(300, 132);
        QTest::newRow("hoodie") << SwitchStyle::hoodie << "HoodieFigure" << QSizeF(240, 300);
        QTest::newRow("breaker") << SwitchStyle::breaker << "BreakerSwitch" << QSizeF(200, 290);
        QTest::newRow("toggle") << SwitchStyle::toggle << "CoveredToggle" << QSizeF(200, 250);
        QTest::newRow("ignition") << SwitchStyle::ignition << "IgnitionButton" << QSizeF(230, 230);
        QTest::newRow("vault") << SwitchStyle::vault << "VaultDial" << QSizeF(270, 280);
        QTest::newRow("slider") << SwitchStyle::slider << "SlideToProtect" << QSizeF(320, 84);
    }
    void eachStyleDrawsItsOwnView()
    {
        QFETCH(SwitchStyle, style);
        QFETCH(QString, className);
        QFETCH(QSizeF, frame);
        SwitchFixture f;
        PowerControl control(style, f.state(false));
        control.resize(control.sizeHint());
        control.show();
        SwitchView* view = control.view();
        QCOMPARE(QString::fromLatin1(view->metaObject()->className()), className);
        QCOMPARE(control.frameSize(), frame);

        // A click in the middle of the frame.
        const QPointF middle = view->frameRect().center();
        SwitchFixture::click(view, middle);
        if (style == SwitchStyle::toggle) {
            QCOMPARE(f.calls, 0); // the cover took it
            SwitchFixture::click(view, middle);
        }
        QCOMPARE(f.calls, 1);

        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Защита"));
        QCOMPARE(a->childCount(), 0);
        control.setState(f.state(true, true));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Подключение…"));
        control.setState(f.state(true));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Включена"));
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.calls, 2);
    }

    // At rest no style keeps the frame clock running; while pending only the styles with
    // a waiting motion do, and the one-time dim of the ignition ring ends by itself.
    void idleStylesCostNoFrames_data() { styleRows(); }
    void idleStylesCostNoFrames()
    {
        QFETCH(SwitchStyle, style);
        SwitchFixture f;
        QuibFrameClock& clock = QuibFrameClock::shared();
        PowerControl control(style, f.state(false));
        if (auto* figure = control.viewAs<HoodieFigure>())
            figure->setBlinkWaits([] { return 100.0; }); // a blink is a change, not idle
        control.resize(control.sizeHint());
        control.show();
        f.run(8.0); // the slider's first sweeps
        QCOMPARE(clock.activeCount(), 0);
        control.setState(f.state(true));
        f.run(3.0);
        QCOMPARE(clock.activeCount(), 0);
        control.setState(f.state(true, true));
        f.run(3.0);
        const bool waits = style != SwitchStyle::ignition && style != SwitchStyle::slider;
        QCOMPARE(clock.activeCount() > 0, waits);
        control.setState(f.state(false));
        f.run(3.0);
        QCOMPARE(clock.activeCount(), 0);
        // The only timed step left at rest is the hooded figure's next blink.
        QCOMPARE(SwitchSteps::waiting(), style == SwitchStyle::hoodie ? 1 : 0);
    }

    // The figure blinks first 2.5 s to 5 s after it appears, breathes only while pending
    // without drawing the figure again, and takes no step once it is gone.
    void hoodieBlinksAndBreathes()
    {
        SwitchFixture f;
        auto* figure = new HoodieFigure(f.state(false));
        figure->resize(figure->sizeHint());
        QVERIFY(!figure->blinkScheduled());
        figure->show();
        QVERIFY(figure->blinkScheduled());
        double first = -1.0, reopened = -1.0, t = 0.0;
        for (int i = 0; i < 6 * 60 && reopened < 0; ++i) {
            f.run(1.0 / 60.0);
            t += 1.0 / 60.0;
            const double b = figure->blinkAmount();
            if (first < 0 && b > 0.0)
                first = t;
            else if (first >= 0 && b == 0.0)
                reopened = t;
        }
        QVERIFY2(first >= 2.5 && first <= 5.02, qPrintable(QString::number(first)));
        // Closed for 0.12 s between two eases of 0.08 s.
        QVERIFY2(reopened - first > 0.17 && reopened - first < 0.25,
                 qPrintable(QString::number(reopened - first)));

        // The next blink is at least 2.4 s away: the breath only scales the flattened figure.
        figure->grab();
        const int renders = figure->figureRenders();
        QVERIFY(renders > 0);
        figure->setState(f.state(false, true));
        f.run(0.55);
        QCOMPARE(qRound(figure->breathScale() * 1000), 1035);
        figure->grab();
        f.run(0.2);
        figure->grab();
        QCOMPARE(figure->figureRenders(), renders);
        figure->setState(f.state(false));
        f.run(0.5);
        QCOMPARE(figure->breathScale(), 1.0);

        figure->setState(f.state(true));
        f.run(2.0);
        QCOMPARE(figure->onMix(), 1.0);
        delete figure;
        QCOMPARE(SwitchSteps::waiting(), 0);
        f.run(6.0); // nothing left to run into a dead figure
    }

    // The lever follows on, the spark flashes only on a change to on, and the lamp blinks
    // only while pending.
    void breakerSparksOnlyWhenTurningOn()
    {
        SwitchFixture f;
        BreakerSwitch breaker(f.state(true));
        QCOMPARE(breaker.leverAngle(), 0.0);
        QCOMPARE(breaker.sparkCount(), 0); // first appearance: none
        breaker.setState(f.state(false));
        f.run(2.0);
        QCOMPARE(breaker.leverAngle(), 180.0);
        QCOMPARE(breaker.sparkCount(), 0);
        breaker.setState(f.state(true));
        QCOMPARE(breaker.sparkCount(), 1);
        f.run(0.08);
        QCOMPARE(qRound(breaker.sparkOpacity() * 100), 100);
        // Off and on again quickly restarts the flash from its first keyframe.
        breaker.setState(f.state(false));
        breaker.setState(f.state(true));
        QCOMPARE(breaker.sparkCount(), 2);
        QCOMPARE(breaker.sparkOpacity(), 0.0);
        f.run(0.5);
        QCOMPARE(breaker.sparkOpacity(), 0.0);

        breaker.setState(f.state(true, true));
        QVERIFY(breaker.lampBlinking());
        f.run(0.35);
        QCOMPARE(qRound(breaker.lampOpacity() * 100), 20);
        breaker.setState(f.state(true));
        QCOMPARE(breaker.lampOpacity(), 1.0); // jumps back at once
        QVERIFY(!breaker.lampBlinking());
        QCOMPARE(breaker.sparkCount(), 2); // pending alone is no change of on
    }

    // Cover at 0 s, lever at 3 s: the action fires at 3 s and the cover closes at 7 s.
    void toggleCoverClosesFourSecondsAfterTheLastTap()
    {
        SwitchFixture f;
        CoveredToggle toggle(f.state(false));
        toggle.resize(toggle.sizeHint());
        toggle.show();
        SwitchFixture::click(&toggle, toggle.coverRect().center() + QPointF(0, 40));
        QVERIFY(toggle.isOpen());
        QCOMPARE(f.calls, 0);
        f.run(3.0);
        SwitchFixture::click(&toggle, toggle.socketCentre());
        QCOMPARE(f.calls, 1);
        f.run(0.99);
        QVERIFY(toggle.isOpen()); // 4 s after the first tap it stays up
        f.run(2.99);
        QVERIFY(toggle.isOpen());
        f.run(0.03);
        QVERIFY(!toggle.isOpen());
        f.run(1.0);
        QCOMPARE(qRound(toggle.coverAngle()), 0);
        const QList<Haptics::Kind> light{Haptics::Kind::impactLight, Haptics::Kind::impactLight};
        QCOMPARE(Haptics::shared().requests(), light);

        // Closed, a tap on the lever's place only opens; two lever taps with the cover
        // up fire twice, also while pending; the bare housing takes nothing.
        toggle.setState(f.state(false, true));
        SwitchFixture::click(&toggle, toggle.socketCentre());
        QCOMPARE(f.calls, 1);
        QVERIFY(toggle.isOpen());
        f.run(2.0);
        QCOMPARE(qRound(toggle.coverAngle()), -120);
        QDir().mkpath(testOutputDir());
        QVERIFY(toggle.grab().save(
            QDir(testOutputDir()).filePath(QStringLiteral("switchstyles-toggle-open.png"))));
        SwitchFixture::click(&toggle, toggle.socketCentre());
        SwitchFixture::click(&toggle, toggle.socketCentre());
        QCOMPARE(f.calls, 3);
        SwitchFixture::click(&toggle, toggle.frameRect().topLeft() + QPointF(14, 120));
        QCOMPARE(f.calls, 3);
        // Nor does the place where the lifted cover lay, beside the lever.
        SwitchFixture::click(&toggle, toggle.coverRect().topLeft() + QPointF(8, 8));
        QCOMPARE(f.calls, 3);
        // The lamp blinks while pending and is steady as soon as it ends.
        toggle.setState(f.state(false));
        toggle.setState(f.state(false, true));
        f.run(0.35);
        QCOMPARE(qRound(toggle.lampOpacity() * 100), 20);
        toggle.setState(f.state(false));
        QCOMPARE(toggle.lampOpacity(), 1.0);
    }

    // The lever lies under the closed cover, so a pointer never taps it there; a click
    // that comes with no pointer on the cover is a lever tap, and with the cover closed
    // it only lifts the cover.
    void toggleLeverTapWithCoverClosedOnlyOpens()
    {
        SwitchFixture f;
        CoveredToggle toggle(f.state(false));
        toggle.click();
        QVERIFY(toggle.isOpen());
        QCOMPARE(f.calls, 0);
        toggle.click();
        QCOMPARE(f.calls, 1);
    }

    // The ring dims once when pending starts and does not keep blinking.
    void ignitionRingDimsOnce()
    {
        SwitchFixture f;
        IgnitionButton button(f.state(false));
        QCOMPARE(button.word(), QStringLiteral("START"));
        button.setState(f.state(false, true));
        f.run(0.35);
        QCOMPARE(qRound(button.ringOpacity() * 100), 25);
        f.run(0.35);
        QCOMPARE(button.ringOpacity(), 1.0);
        f.run(0.35);
        QCOMPARE(button.ringOpacity(), 1.0);
        button.setState(f.state(true));
        QCOMPARE(button.word(), QStringLiteral("STOP"));
        f.run(0.35);
        QCOMPARE(button.ringOpacity(), 1.0); // the run after pending ends stays at full
    }

    // Turning on: +270 at once, −160 after 0.45 s, +70 after 0.85 s; off: −90. Quick
    // changes overlap and add up; a new view starts at 0 whatever the state.
    void vaultCombinationsAddUp()
    {
        SwitchFixture f;
        VaultDial fresh(f.state(true));
        QCOMPARE(fresh.turn(), 0.0);

        VaultDial dial(f.state(false));
        dial.setState(f.state(true));
        QCOMPARE(dial.turnTarget(), 270.0);
        f.run(0.44);
        QCOMPARE(dial.turnTarget(), 270.0);
        f.run(0.02);
        QCOMPARE(dial.turnTarget(), 110.0);
        f.run(0.4);
        QCOMPARE(dial.turnTarget(), 180.0);
        f.run(3.0);
        QCOMPARE(qRound(dial.turn()), 180);

        dial.setState(f.state(false));
        QCOMPARE(dial.turnTarget(), 90.0);
        f.run(2.0);
        QCOMPARE(qRound(dial.turn()), 90);

        // On, off, on within 0.2 s: 180 − 90 + 180 further clockwise.
        dial.setState(f.state(true));
        f.run(0.1);
        dial.setState(f.state(false));
        f.run(0.1);
        dial.setState(f.state(true));
        f.run(3.0);
        QCOMPARE(qRound(dial.turn()), 90 + 270);

        // Pending spins the dial on top of its turn; the face is drawn once and turned.
        dial.resize(dial.sizeHint());
        dial.show();
        dial.grab();
        dial.setState(f.state(true, true));
        f.run(0.4);
        QCOMPARE(qRound(dial.spinAngle()), 90);
        dial.grab();
        QCOMPARE(dial.faceRenders(), 1);
        dial.setState(f.state(true));
        f.run(1.0);
        QCOMPARE(dial.spinAngle(), 0.0);
        QCOMPARE(qRound(dial.turn()), 360);
    }

    // The drag rule: only movement toward the other end counts, and only beyond 80 %
    // of the travel (188.8 pt) fires the action; the knob springs back to its end.
    void sliderDragCommitsBeyondEightyPercent_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("calls");
        QTest::addColumn<double>("knobDuringDrag");
        QTest::addColumn<double>("labelDuringDrag");
        QTest::newRow("off short") << false << 150.0 << 0 << 150.0 << 1 - 150.0 / 236;
        QTest::newRow("off just past") << false << 190.0 << 1 << 190.0 << 1 - 190.0 / 236;
        QTest::newRow("off enough") << false << 200.0 << 1 << 200.0 << 1 - 200.0 / 236;
        QTest::newRow("off wrong way") << false << -120.0 << 0 << 0.0 << 1.0;
        QTest::newRow("off beyond the end") << false << 300.0 << 1 << 236.0 << 0.0;
        QTest::newRow("on wrong way") << true << 120.0 << 0 << 236.0 << 1.0;
        QTest::newRow("on enough") << true << -190.0 << 1 << 46.0 << 1 - 190.0 / 236;
        QTest::newRow("on short") << true << -188.0 << 0 << 48.0 << 1 - 188.0 / 236;
    }
    void sliderDragCommitsBeyondEightyPercent()
    {
        QFETCH(bool, on);
        QFETCH(double, dx);
        QFETCH(int, calls);
        QFETCH(double, knobDuringDrag);
        QFETCH(double, labelDuringDrag);
        SwitchFixture f;
        SlideToProtect slider(f.state(on));
        slider.resize(slider.sizeHint());
        slider.show();
        QCOMPARE(slider.travel(), 236.0);
        const QRectF frame = slider.frameRect();
        const QPointF knob(frame.left() + (on ? 236 : 0) + 42, frame.center().y());
        const QPointF start = slider.toWidget(knob);
        SwitchFixture::mouse(&slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
            SwitchFixture::mouse(&slider, QEvent::MouseMove, start + QPointF(dx * i / 10.0, 0),
                                 Qt::LeftButton);
        QCOMPARE(qRound(slider.knobOffset() * 10), qRound(knobDuringDrag * 10));
        QCOMPARE(qRound(slider.labelOpacity() * 1000), qRound(std::max(0.0, labelDuringDrag) * 1000));
        SwitchFixture::mouse(&slider, QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
        QCOMPARE(f.calls, calls);
        f.run(2.0);
        QCOMPARE(slider.drag(), 0.0);
        QCOMPARE(slider.knobOffset(), on ? 236.0 : 0.0); // back at its end until the state turns
        QCOMPARE(slider.labelOpacity(), 1.0);
    }

    void sliderClickLabelAndSweep()
    {
        SwitchFixture f;
        SlideToProtect slider(f.state(false));
        slider.resize(slider.sizeHint());
        QCOMPARE(slider.label(), QStringLiteral("Сдвиньте, чтобы защитить"));
        slider.setState(f.state(true));
        QCOMPARE(slider.label(), QStringLiteral("Сдвиньте, чтобы выключить"));
        slider.setState(f.state(true, true));
        QCOMPARE(slider.label(), QStringLiteral("Подключаю…"));
        slider.setState(f.state(false, true));
        QCOMPARE(slider.label(), QStringLiteral("Подключаю…"));
        // A click without movement fires at once, whatever the state.
        SwitchFixture::click(&slider, slider.frameRect().center());
        QCOMPARE(f.calls, 1);

        // The sweep runs three times from the first appearance, once.
        QVERIFY(!slider.sweepStarted());
        slider.show();
        QVERIFY(slider.sweepStarted());
        f.run(3.3);
        QCOMPARE(qRound(slider.sweep() * 10), 15);
        f.run(3.4);
        QCOMPARE(slider.sweep(), 3.0);
        slider.hide();
        slider.show();
        f.run(0.1);
        QCOMPARE(slider.sweep(), 3.0);

        // With reduced graphics the sweep never runs.
        LiteGraphics::shared().setValue(true);
        SlideToProtect lite(f.state(false));
        lite.resize(lite.sizeHint());
        lite.show();
        QVERIFY(!lite.sweepStarted());
        QCOMPARE(QuibFrameClock::shared().activeCount(), 0);
        LiteGraphics::shared().setValue(false);
    }

    // Every style off, pending and on, per palette, into one sheet each; also in the
    // gallery's reduced size.
    void rendersEveryStyle_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::newRow("night") << "night";
        QTest::newRow("day") << "day";
    }
    void rendersEveryStyle()
    {
        QFETCH(QString, palette);
        SwitchFixture f;
        const QuibPalette& pal = palette == QLatin1String("day") ? QuibPalette::day() : QuibPalette::night();
        QuibTheme::shared().setPalette(pal);
        f.run(1.0);
        const QSize cell(420, 400);
        QImage sheet(cell.width() * 3, cell.height() * 7, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(pal.background);
        QPainter sp(&sheet);
        int row = 0;
        for (SwitchStyle style : SwitchStyles::allCases()) {
            const std::pair<bool, bool> looks[] = {{false, false}, {false, true}, {true, false}};
            int col = 0;
            for (auto [on, pending] : looks) {
                PowerControl control(style, f.state(false));
                control.resize(cell);
                control.show();
                control.setState(f.state(on, pending));
                f.run(2.0);
                const QImage shot = control.grab().toImage();
                QVERIFY(!shot.isNull());
                // Something is drawn in the middle of the control.
                const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
                QVERIFY2(middle.alpha() > 0, qPrintable(SwitchStyles::rawValue(style)));
                sp.drawImage(QPoint(col * cell.width(), row * cell.height()), shot);
                ++col;
            }
            ++row;
        }
        sp.end();
        QDir().mkpath(testOutputDir());
        QVERIFY(
            sheet.save(QDir(testOutputDir()).filePath(QStringLiteral("switchstyles-%1.png").arg(palette))));
    }
};

QUIB_TEST_MAIN(TestSwitchStyles)
#include "tst_switchstyles.moc"
