// The power control and its classic rocker: clicks, the knob's places, the pending
// look with and without reduced graphics, bounces, haptics and accessibility.
#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/controls/quibpalette.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "design/motion/pressscale.h"
#include "design/motion/quibframeclock.h"
#include "platform/desktopprobes.h"
#include "platform/glassbackdrop.h"
#include "platform/haptics.h"
#include "switches/breathe.h"
#include "switches/burstring.h"
#include "switches/classicswitch.h"
#include "switches/powercontrol.h"
#include "switches/shimmer.h"
#include "switches/spin.h"
#include "switches/switchstyle.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

namespace {
// Routes the process-wide desktop probes to this object and empties the haptics log, so each test
// starts with no recorded requests. The destructor detaches the probes before the member itself
// goes away, so the shared pointer never outlives it. Declare it before the controls under test:
// they are then destroyed first, while the probes and the counter still exist.
struct Fixture
{
    Fixture()
    {
        DesktopProbes::setShared(&probes);
        Haptics::shared().clear();
    }
    ~Fixture() { DesktopProbes::setShared(nullptr); }
    DesktopProbes probes;
    int calls = 0;
    // The action captures this fixture by pointer, so the fixture must stay in place and outlive
    // every control given the state. The accent is read from the night palette, the same one that
    // init() makes current.
    SwitchState state(bool on, bool pending)
    {
        return SwitchState{on, pending, on ? QuibPalette::night().brand : QuibPalette::night().orange,
                           [this] { ++calls; }};
    }
};
} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data, and runs it once per row
// with init() before each run. A failed check returns from the slot at once, so clean-up lines at
// a slot's end may not run.
class TestPowerControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Puts the process-wide settings back to a known start. With the clock instant, a state change
    // lands on its final values at once, so most tests can read them straight after setState.
    // Tests that look at values in between turn instant off and manual on themselves, and if one
    // stops halfway this undoes it for the next.
    void init()
    {
        QuibFrameClock::shared().setManual(false);
        QuibFrameClock::shared().setInstant(true);
        QuibTheme::shared().setPalette(QuibPalette::night());
        LiteGraphics::shared().setValue(false);
    }

    // Classic is the fallback as well as a stored name, so the vault and slider rows are the ones
    // that show a known name really being recognised.
    void storedStyleFallsBackToClassic_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("style");
        QTest::newRow("capitalised") << "Classic" << int(SwitchStyle::classic);
        QTest::newRow("empty") << "" << int(SwitchStyle::classic);
        QTest::newRow("unknown") << "rocket" << int(SwitchStyle::classic);
        QTest::newRow("vault") << "vault" << int(SwitchStyle::vault);
        QTest::newRow("slider") << "slider" << int(SwitchStyle::slider);
    }
    void storedStyleFallsBackToClassic()
    {
        QFETCH(QString, stored);
        QFETCH(int, style);
        QCOMPARE(int(SwitchStyles::resolve(stored)), style);
        // No stored value at all takes the same fallback as an unknown name.
        QCOMPARE(int(SwitchStyles::resolve(std::nullopt)), int(SwitchStyle::classic));
        // Pins the number of styles and which one is last, so adding or reordering styles means
        // updating these two checks.
        QCOMPARE(SwitchStyles::allCases().size(), 7);
        QCOMPARE(SwitchStyles::rawValue(SwitchStyles::allCases().last()), QStringLiteral("slider"));
    }

    // A click calls the action once whatever the state, and never moves the knob itself.
    void clickCallsActionOnce_data()
    {
        // The knob column is the expected left edge of the knob. Pending wins over on: both
        // pending rows expect 93, the midpoint of the off and on places, (9 + 177) / 2.
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<double>("knob");
        QTest::newRow("off") << false << false << 9.0;
        QTest::newRow("on") << true << false << 177.0;
        QTest::newRow("pending from off") << false << true << 93.0;
        QTest::newRow("pending with on") << true << true << 93.0;
    }
    void clickCallsActionOnce()
    {
        QFETCH(bool, on);
        QFETCH(bool, pending);
        QFETCH(double, knob);
        Fixture f;
        PowerControl control(SwitchStyle::classic, f.state(on, pending));
        control.resize(control.sizeHint());
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        ClassicSwitch* view = control.viewAs<ClassicSwitch>();
        QCOMPARE(view->knobLeft(), knob);
        const QPoint centre = view->trackRect().center().toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, centre);
        QCOMPARE(f.calls, 1);
        // The fixture's action only counts and hands no new state back, so the knob has to stay
        // where it was. It moves through setState alone.
        QCOMPARE(view->knobLeft(), knob);
        // Outside the capsule's rounded end nothing fires.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->trackRect().topLeft().toPoint() + QPoint(2, 2));
        // The clicked point is inside trackRect but off the capsule. For an end of radius r it
        // lies (r - 2) * 1.41 from the centre of the arc, which is more than r once r passes about
        // 7.
        QCOMPARE(f.calls, 1);
    }

    void pendingLookFollowsReducedGraphics_data()
    {
        QTest::addColumn<bool>("lite");
        QTest::newRow("full") << false;
        QTest::newRow("reduced") << true;
    }
    void pendingLookFollowsReducedGraphics()
    {
        QFETCH(bool, lite);
        Fixture f;
        LiteGraphics::shared().setValue(lite);
        // Built idle and then switched to pending, so the waiting look is reached through a state
        // change and not through construction. Reduced graphics is set beforehand because it also
        // decides whether the control has a ring.
        PowerControl control(SwitchStyle::classic, f.state(true, false));
        control.setState(f.state(true, true));
        ClassicSwitch* view = control.viewAs<ClassicSwitch>();
        QVERIFY(view->arcShown());
        QCOMPARE(view->shimmerActive(), !lite);
        QCOMPARE(view->wordBlur(), lite ? 0.0 : 4.0);
        QCOMPARE(control.ring() == nullptr, lite);
        // Turning reduced graphics on while pending drops the band at once.
        LiteGraphics::shared().setValue(true);
        QVERIFY(!view->shimmerActive());
        QCOMPARE(view->wordBlur(), 0.0);
        QVERIFY(view->arcShown());
        control.setState(f.state(true, false));
        QVERIFY(!view->arcShown());
        QVERIFY(!view->shimmerActive());
    }

    void bounceAndBurstOnlyOnChanges_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void bounceAndBurstOnlyOnChanges()
    {
        QFETCH(bool, reduceMotion);
        Fixture f;
        // Set before the control is built, so that its first appearance already runs under the
        // row's setting.
        f.probes.setReduceMotion(reduceMotion);
        PowerControl control(SwitchStyle::classic, f.state(true, false));
        QCOMPARE(control.viewAs<ClassicSwitch>()->flipCount(), 0); // first appearance: no bounce
        QCOMPARE(control.ring()->fireCount(), 0);
        QVERIFY(Haptics::shared().requests().isEmpty());

        control.setState(f.state(false, false));
        QCOMPARE(control.ring()->fireCount(), 0); // turning off never fires
        control.setState(f.state(true, false));
        // Two changes of on have happened by now, off and then on again. The knob bounces for
        // both, giving 2, while the ring fires only for turning on, giving 1.
        QCOMPARE(control.viewAs<ClassicSwitch>()->flipCount(), reduceMotion ? 0 : 2);
        QCOMPARE(control.ring()->fireCount(), reduceMotion ? 0 : 1);
        control.setState(f.state(true, true)); // pending alone is no change of on
        QCOMPARE(control.ring()->fireCount(), reduceMotion ? 0 : 1);
        // The list is the same in both rows: reduced motion drops the bounce and the burst but
        // keeps the haptics. Three setState calls leave two requests, since pending alone adds
        // none.
        const QList<Haptics::Kind> expected{Haptics::Kind::impactMedium, Haptics::Kind::success};
        QCOMPARE(Haptics::shared().requests(), expected);
    }

    // The squash-and-stretch keyframes and the arc's ping-pong on virtual time.
    void knobAndArcFollowTheirTracks()
    {
        Fixture f;
        QuibFrameClock& clock = QuibFrameClock::shared();
        // init() left the clock instant, which would jump over the keyframes. Both switches must
        // be set before setState starts the motion.
        clock.setInstant(false);
        clock.setManual(true);
        PowerControl control(SwitchStyle::classic, f.state(false, false));
        ClassicSwitch* view = control.viewAs<ClassicSwitch>();
        control.setState(f.state(true, false));
        // The steps add up from the change of state: 0.14 s is the widest squash, 0.32 s the
        // rebound past the rest size, and by 0.63 s both axes are exactly 1 again.
        clock.advance(0.14);
        QCOMPARE(qRound(view->squashX() * 100), 132);
        QCOMPARE(qRound(view->squashY() * 100), 84);
        clock.advance(0.18);
        QCOMPARE(qRound(view->squashX() * 100), 94);
        QCOMPARE(qRound(view->squashY() * 100), 104);
        clock.advance(0.31);
        QCOMPARE(view->squashX(), 1.0);
        QCOMPARE(view->squashY(), 1.0);

        control.setState(f.state(true, true));
        // The arc covers 360 degrees in 1.1 s and then runs back at the same rate. So 0.55 s gives
        // 180, 1.1 s gives 360, and 0.275 s later it has lost 90 and stands at 270.
        clock.advance(0.55);
        QCOMPARE(qRound(view->arcAngle()), 180);
        clock.advance(0.55);
        QCOMPARE(qRound(view->arcAngle()), 360);
        clock.advance(0.275);
        QCOMPARE(qRound(view->arcAngle()), 270); // on its way back
        clock.advance(5.0);
        QCOMPARE(view->knobLeft(), 93.0);
        // Idle again: nothing keeps the clock running once the arc has faded out.
        control.setState(f.state(true, false));
        clock.advance(3.0);
        QCOMPARE(clock.activeCount(), 0);
        clock.setManual(false);
    }

    // The press look: the drawing shrinks to 0.94 while held and springs back.
    // In a window narrower than the control the switch is drawn smaller and its canvas
    // reaches past the window's sides. The knob's glass still shows the backdrop under
    // every part of it: over a backdrop of one colour the disc reads the same on both
    // sides of its symbol, on the first paint and from the kept layer.
    void knobGlassIsWholeWhenZoomedPastTheWindow_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void knobGlassIsWholeWhenZoomedPastTheWindow()
    {
        QFETCH(bool, on);
        Fixture f;
        QWidget host;
        host.resize(300, 400);
        QImage backdrop(host.size(), QImage::Format_ARGB32_Premultiplied);
        backdrop.fill(QColor(190, 40, 60));
        GlassBackdrop::set(&host, backdrop, QStringLiteral("one colour"));
        PowerControl power(SwitchStyle::classic, f.state(on, false), &host);
        // The zoom is about 0.85, yet the control is still wider than the 300 pixel host, as the
        // check below confirms. Centring it then makes it stick out on both sides, which is the
        // case under test.
        power.setZoom(254.0 / 300.0);
        QRect r(QPoint(), power.sizeHint());
        QVERIFY(r.width() > host.width());
        r.moveCenter(host.rect().center());
        power.setGeometry(r);
        auto* rocker = power.viewAs<ClassicSwitch>();
        QVERIFY(rocker);
        const double k = ClassicLook().knob();
        const QPointF centre(rocker->trackRect().left() + rocker->knobLeft() + k / 2,
                             rocker->trackRect().center().y());
        // Goes from the switch's logical coordinates through its zoom to the widget, then to
        // pixels of the host's screenshot. The offsets used, 0.36 of the diameter either way, stay
        // inside the disc's radius of 0.5 and clear of the symbol in the middle.
        const auto at = [&](double dx) {
            return rocker->mapTo(&host, rocker->toWidget(centre + QPointF(dx, 0)).toPoint());
        };
        // A kept layer is drawn straight on its first frame, stored on the second and copied from
        // the third, so three paints go through each path.
        for (int paint = 0; paint < 3; ++paint) {
            const QImage shot = host.grab().toImage();
            const QColor left = shot.pixelColor(at(-0.36 * k)), right = shot.pixelColor(at(0.36 * k));
            const int apart =
                std::max({std::abs(left.red() - right.red()), std::abs(left.green() - right.green()),
                          std::abs(left.blue() - right.blue())});
            QVERIFY2(apart <= 6, qPrintable(QStringLiteral("paint %1: %2 on the left, %3 on the right")
                                                .arg(paint)
                                                .arg(left.name(), right.name())));
        }
        GlassBackdrop::clear(&host);
    }

    // Two virtual seconds give the spring time to settle both ways. The scale is rounded while
    // held but must be exactly 1 after the release.
    void pressShrinksTheSwitch()
    {
        Fixture f;
        QuibFrameClock& clock = QuibFrameClock::shared();
        clock.setInstant(false);
        clock.setManual(true);
        PowerControl control(SwitchStyle::classic, f.state(false, false));
        control.resize(control.sizeHint());
        control.show();
        ClassicSwitch* view = control.viewAs<ClassicSwitch>();
        // Found through the QObject tree, so the view has to remain an ancestor of its PressScale.
        const PressScale* press = view->findChild<PressScale*>();
        QVERIFY(press);
        const QPoint centre = view->trackRect().center().toPoint();
        QTest::mousePress(view, Qt::LeftButton, {}, centre);
        clock.advance(2.0);
        QCOMPARE(qRound(press->scale() * 100), 94);
        QTest::mouseRelease(view, Qt::LeftButton, {}, centre);
        clock.advance(2.0);
        QCOMPARE(press->scale(), 1.0);
        QCOMPARE(f.calls, 1);
        clock.setManual(false);
    }

    void sharedMotionsFollowTheClock()
    {
        QuibFrameClock& clock = QuibFrameClock::shared();
        clock.setInstant(false);
        clock.setManual(true);
        int frames = 0;
        // The breath grows by 0.035 over a period of 2 s and the spin takes 4 s a turn. After 1 s
        // that is the peak, 1.035, and 90 degrees; after 3 s it is the peak again and 270 degrees.
        Breathe breathe([&frames] { ++frames; }, 0.035, 2.0);
        Spin spin([] {}, 4.0);
        QCOMPARE(breathe.scale(), 1.0);
        breathe.setOn(true);
        spin.setOn(true);
        clock.advance(1.0);
        QCOMPARE(qRound(breathe.scale() * 1000), 1035); // the top of the breath at half the period
        QCOMPARE(qRound(spin.angle()), 90);
        QVERIFY(frames > 0);
        clock.advance(2.0);
        QCOMPARE(qRound(breathe.scale() * 1000), 1035);
        QCOMPARE(qRound(spin.angle()), 270);
        breathe.setOn(false);
        spin.setOn(false);
        QCOMPARE(qRound(spin.angle()), 270); // eases back from where it was
        clock.advance(0.5);
        QCOMPARE(breathe.scale(), 1.0);
        QCOMPARE(spin.angle(), 0.0);
        // Once both have eased back to rest they must have left the clock, or it would keep
        // ticking for nothing.
        QCOMPARE(clock.activeCount(), 0);
        // Every shimmer band is at the same place at the same time: in at the left, out at the right.
        QCOMPARE(Shimmer::bandOffset(0.0), -0.45);
        // The offset is a fraction of the track's width and repeats every 1.1 s, so 0.55 and 1.65
        // give the same place.
        QCOMPARE(qRound(Shimmer::bandOffset(0.55) * 100), 45);
        QCOMPARE(qRound(Shimmer::bandOffset(1.1 + 0.55) * 100), 45);
        clock.setManual(false);
    }

    void isOneAccessibleToggle()
    {
        Fixture f;
        PowerControl control(SwitchStyle::classic, f.state(true, true));
        control.show();
        // Qt owns this interface, so it is not deleted here. It is fetched once and asked again
        // after each setState, which shows that it reads the control's current state.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Защита"));
        // On and pending are both set here, and the spoken value follows pending.
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Подключение…"));
        QCOMPARE(a->childCount(), 0);
        QVERIFY(a->state().checkable);
        // A toggle whose state is told in words: no number (read as 0 on the bus, with
        // Increase and Decrease added for it), and a toggle action.
        QVERIFY(!a->valueInterface());
        QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        control.setState(f.state(true, false));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Включена"));
        QVERIFY(a->state().checked);
        control.setState(f.state(false, false));
        QCOMPARE(a->text(QAccessible::Value), QStringLiteral("Выключена"));
        // The press action of assistive tools has to reach the same callback as a mouse click,
        // exactly once.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.calls, 1);
    }
};

QUIB_TEST_MAIN(TestPowerControl)
#include "tst_powercontrol.moc"
