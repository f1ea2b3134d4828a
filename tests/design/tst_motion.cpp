// The motion engine: spring maths, timing curves, keyframes and the frame clock.

#include "common/fixtures.h"
#include "common/testmain.h"
#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quibbezier.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/quibkeyframes.h"
#include "design/motion/quibmotion.h"
#include "design/motion/quibspring.h"

#include <QTest>

#include <cmath>

class TestMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QuibFrameClock::shared().setInstant(false);
        QuibFrameClock::shared().setManual(true);
    }
    void cleanup() { QuibFrameClock::shared().setManual(false); }

    void springSettlesAtTarget_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("underdamped") << 0.3 << 0.5;
        QTest::newRow("critical") << 0.3 << 1.0;
        QTest::newRow("overdamped") << 0.3 << 1.6;
        QTest::newRow("press") << 0.15 << 0.85;
    }
    void springSettlesAtTarget()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const QuibSpring s = QuibSpring::fromResponse(response, damping);
        // Starting one unit away at rest, the spring is at the target after a few responses.
        QVERIFY(std::abs(s.displacement(-1.0, 0.0, 0.0) + 1.0) < 1e-12);
        QVERIFY(std::abs(s.displacement(-1.0, 0.0, 5.0 * response)) < 1e-3);
        QVERIFY(std::abs(s.velocity(-1.0, 0.0, 5.0 * response)) < 1e-2);

        // The animated value reaches the target exactly and the clock lets go of it.
        QuibAnimatedValue v(0.0);
        v.animateTo(1.0, QuibTiming::spring(response, damping));
        QVERIFY(v.animating());
        for (int i = 0; i < 600 && v.animating(); ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QVERIFY(!v.animating());
        QCOMPARE(v.value(), 1.0);
        QCOMPARE(QuibFrameClock::shared().activeCount(), 0);
    }

    void overshootOnlyBelowCriticalDamping_data()
    {
        QTest::addColumn<double>("damping");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("0.5") << 0.5 << true;
        QTest::newRow("0.85") << 0.85 << true;
        QTest::newRow("1.0") << 1.0 << false;
        QTest::newRow("1.5") << 1.5 << false;
    }
    void overshootOnlyBelowCriticalDamping()
    {
        QFETCH(double, damping);
        QFETCH(bool, overshoots);
        QuibAnimatedValue v(0.0);
        v.animateTo(100.0, QuibTiming::spring(0.4, damping));
        double peak = 0.0;
        while (v.animating()) {
            QuibFrameClock::shared().advance(1.0 / 240.0);
            peak = std::max(peak, v.value());
        }
        QCOMPARE(peak > 100.0 + 1e-6, overshoots);
    }

    void interpolatingSpringMatchesDampingFraction()
    {
        // The tab spring is 0.85 of critical damping with stiffness 520 at unit mass.
        const QuibSpring s = QuibSpring::fromPhysics(1.0, 520.0, 0.85 * 2.0 * std::sqrt(520.0));
        QCOMPARE(s.angularFrequency(), std::sqrt(520.0));
        QVERIFY(std::abs(s.dampingFraction() - 0.85) < 1e-12);
        // Velocity is the derivative of the displacement.
        const double h = 1e-6;
        for (double t : {0.0, 0.05, 0.1, 0.3}) {
            const double numeric =
                (s.displacement(-1.0, 3.0, t + h) - s.displacement(-1.0, 3.0, t - h)) / (2 * h);
            QVERIFY2(std::abs(numeric - s.velocity(-1.0, 3.0, t)) < 1e-4, qPrintable(QString::number(t)));
        }
    }

    void retargetKeepsVelocity()
    {
        QuibAnimatedValue v(0.0);
        v.animateTo(1.0, QuibMotion::tab());
        for (int i = 0; i < 4; ++i)
            QuibFrameClock::shared().advance(1.0 / 60.0);
        const double position = v.value();
        const double velocity = v.velocity();
        QVERIFY(velocity > 1.0);
        // Turning back: the value still moves forward at first, carried by its velocity.
        v.animateTo(0.0, QuibMotion::tab());
        QCOMPARE(v.velocity(), velocity);
        QuibFrameClock::shared().advance(1.0 / 240.0);
        QVERIFY2(v.value() > position, qPrintable(QStringLiteral("%1 -> %2").arg(position).arg(v.value())));
        while (v.animating())
            QuibFrameClock::shared().advance(1.0 / 60.0);
        QCOMPARE(v.value(), 0.0);
    }

    void bezierCurve()
    {
        const QuibBezier c = QuibBezier::decelerate();
        QCOMPARE(c.valueAt(0.0), 0.0);
        QCOMPARE(c.valueAt(1.0), 1.0);
        // A decelerating curve covers most of the way early and never goes back.
        QVERIFY(c.valueAt(0.25) > 0.6);
        double last = 0.0;
        for (int i = 1; i <= 100; ++i) {
            const double y = c.valueAt(i / 100.0);
            QVERIFY(y >= last - 1e-9);
            last = y;
        }
        QVERIFY(std::abs(QuibBezier::linear().valueAt(0.37) - 0.37) < 1e-6);
        // The standard ease-in-out is symmetric about its middle.
        QVERIFY(std::abs(QuibBezier::easeInOut().valueAt(0.5) - 0.5) < 1e-6);
    }

    void curveTakesItsDuration()
    {
        QuibAnimatedValue v(10.0);
        v.animateTo(20.0, QuibTiming::curve(0.22));
        QuibFrameClock::shared().advance(0.11);
        QVERIFY(v.animating());
        QVERIFY(v.value() > 15.0 && v.value() < 20.0);
        QuibFrameClock::shared().advance(0.12);
        QVERIFY(!v.animating());
        QCOMPARE(v.value(), 20.0);
    }

    void keyframeTrack()
    {
        QuibKeyframes track(0.0);
        track.to(1.0, 0.5).hold(0.25).to(-1.0, 0.25);
        QCOMPARE(track.duration(), 1.0);
        QCOMPARE(track.valueAt(0.25), 0.5);
        QCOMPARE(track.valueAt(0.6), 1.0);
        QCOMPARE(track.valueAt(0.875), 0.0);
        QCOMPARE(track.valueAt(2.0), -1.0);

        QuibAnimatedValue v;
        v.play(track);
        QuibFrameClock::shared().advance(0.25);
        QCOMPARE(v.value(), 0.5);
        QuibFrameClock::shared().advance(1.0);
        QVERIFY(!v.animating());
        QCOMPARE(v.value(), -1.0);
    }

    void instantSwitchJumpsToEnd()
    {
        QuibAnimatedValue a(0.0), b(0.0);
        int frames = 0;
        a.setCallback([&] { ++frames; });
        a.animateTo(1.0, QuibTiming::curve(1.0));
        b.animateTo(5.0, QuibTiming::spring(0.5, 0.7));
        QuibFrameClock::shared().setInstant(true);
        QCOMPARE(a.value(), 1.0);
        QCOMPARE(b.value(), 5.0);
        QVERIFY(!a.animating() && !b.animating());
        QVERIFY(frames > 0); // the owner heard of the jump and repaints
        a.animateTo(2.0, QuibTiming::curve(1.0));
        QCOMPARE(a.value(), 2.0);
        QCOMPARE(QuibFrameClock::shared().activeCount(), 0);
        QuibFrameClock::shared().setInstant(false);
    }

    void destroyedValueLeavesTheClock()
    {
        {
            QuibAnimatedValue v;
            v.animateTo(1.0, QuibTiming::curve(1.0));
            QCOMPARE(QuibFrameClock::shared().activeCount(), 1);
        }
        QCOMPARE(QuibFrameClock::shared().activeCount(), 0);
        QuibFrameClock::shared().advance(0.1); // must not touch the dead value
    }

    void clockRunsOnlyWhileSomethingMoves()
    {
        QuibFrameClock& clock = QuibFrameClock::shared();
        clock.setManual(false);
        // The clock ticks only from its timer: stopped, it cannot tick, however long one
        // waits. What is already posted runs without a tick.
        QVERIFY(!clock.running());
        QCOMPARE(clock.activeCount(), 0);
        const quint64 before = clock.tickCount();
        runPostedWork();
        QVERIFY(!clock.running());
        QCOMPARE(clock.tickCount(), before); // idle: no ticks at all

        QuibAnimatedValue v;
        int frames = 0;
        v.setCallback([&] { ++frames; });
        // Long enough that a loaded machine still sees it move over several ticks; then
        // the clock stops once it ends, however it ends.
        v.animateTo(1.0, QuibTiming::curve(60.0));
        QVERIFY(clock.running());
        QTRY_VERIFY_WITH_TIMEOUT(frames >= 2, 30000);
        QVERIFY(v.animating());
        v.finish();
        QVERIFY(!v.animating());
        QTRY_VERIFY(!clock.running());
        // And when a motion comes to its own end.
        v.animateTo(0.0, QuibTiming::curve(0.1));
        QVERIFY(clock.running());
        QTRY_VERIFY_WITH_TIMEOUT(!v.animating(), 30000);
        QTRY_VERIFY(!clock.running());
        QCOMPARE(clock.activeCount(), 0);
        const quint64 after = clock.tickCount();
        runPostedWork();
        QVERIFY(!clock.running());
        QCOMPARE(clock.tickCount(), after);
    }
};

QUIB_TEST_MAIN(TestMotion)
#include "tst_motion.moc"
