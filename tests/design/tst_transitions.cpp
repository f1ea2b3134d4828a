// Transition vocabulary, the appear/swap hosts and the shake.

#include "common/testmain.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibcover.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/quibshake.h"
#include "design/motion/quibswap.h"
#include "design/motion/quibtransition.h"
#include "design/motion/quibtransitionlayer.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Checks transition values on their own, then the widgets that play them and the shake, with the
// frame clock stepped by hand. Each test starts a motion, advances the clock by a chosen time and
// looks at the state in between or at the end. seconds() reads a timing's length and gives -1 for
// a missing timing or one that is not a curve, so neither can pass for a real duration. The clock
// and the reduced graphics flag are shared, so cleanup runs out leftover motion and resets both.
double seconds(const std::optional<QuibTiming>& t)
{
    return t && t->asCurve() ? t->asCurve()->seconds : -1.0;
}

// Steps 1/60 s at a time until nothing is active, but at most 120 times, which is 2 s. The limit
// keeps a motion that never ends from hanging the test, so callers check for themselves that it
// has ended.
void runClock()
{
    for (int i = 0; i < 120 && QuibFrameClock::shared().activeCount() > 0; ++i)
        QuibFrameClock::shared().advance(1.0 / 60.0);
}
} // namespace

class TestTransitions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QuibFrameClock::shared().setManual(true); }
    void cleanup()
    {
        // Leftover motion is run out while the clock is still manual, before real time takes over
        // again.
        runClock();
        QuibFrameClock::shared().setManual(false);
        LiteGraphics::shared().setValue(false);
    }

    // The sign of the rise tells the direction. Enter/exit comes in from 1/3 and leaves to 0.25,
    // back to the side it came from. Swap comes in from 0.25 and leaves to -0.25, so the old and
    // the new content travel the same way.
    void vocabulary_data()
    {
        QTest::addColumn<QuibTransition>("t");
        QTest::addColumn<double>("scaleIn");
        QTest::addColumn<double>("riseIn");
        QTest::addColumn<double>("riseOut");
        QTest::addColumn<double>("secondsIn");
        QTest::addColumn<double>("secondsOut");
        QTest::newRow("dialog") << QuibTransition::dialog(false) << 0.95 << 0.0 << 0.0 << 0.22 << 0.14;
        QTest::newRow("enter/exit") << QuibTransition::enterExit(false, false) << 1.0 << 1.0 / 3.0 << 0.25
                                    << 0.22 << 0.14;
        QTest::newRow("enter/exit scaled")
            << QuibTransition::enterExit(false, true) << 0.95 << 1.0 / 3.0 << 0.25 << 0.22 << 0.14;
        QTest::newRow("swap") << QuibTransition::swap(false) << 1.0 << 0.25 << -0.25 << 0.2 << 0.12;
    }
    void vocabulary()
    {
        QFETCH(QuibTransition, t);
        QFETCH(double, scaleIn);
        QFETCH(double, riseIn);
        QFETCH(double, riseOut);
        QFETCH(double, secondsIn);
        QFETCH(double, secondsOut);
        // One scale column serves both ends: in every row the content leaves at the scale it
        // entered with.
        QCOMPARE(t.insertedFrom.scale, scaleIn);
        QCOMPARE(t.removedTo.scale, scaleIn);
        QCOMPARE(t.insertedFrom.blur, 6.0);
        QCOMPARE(t.insertedFrom.opacity, 0.0);
        QCOMPARE(t.insertedFrom.rise, riseIn);
        QCOMPARE(t.removedTo.rise, riseOut);
        QCOMPARE(seconds(t.insertion), secondsIn);
        QCOMPARE(seconds(t.removal), secondsOut);
    }

    void reducedIsPlainFade()
    {
        for (const QuibTransition& t : {QuibTransition::dialog(true), QuibTransition::enterExit(true, true),
                                        QuibTransition::swap(true)}) {
            // Full size, no blur, no rise, fully transparent: only the opacity is left to change.
            const QuibLift fade{1.0, 0.0, 0.0, 0.0};
            QCOMPARE(t.insertedFrom, fade);
            QCOMPARE(t.removedTo, fade);
            // These carry no timing of their own, unlike appear below.
            QVERIFY(!t.insertion && !t.removal);
        }
        // Appear keeps its 0.22 s fade with reduced graphics, without scale or blur.
        const QuibTransition lite = QuibTransition::appear(true);
        QCOMPARE(lite.insertedFrom, (QuibLift{1.0, 0.0, 0.0, 0.0}));
        QCOMPARE(seconds(lite.insertion), 0.22);
        QCOMPARE(QuibTransition::appear(false).insertedFrom, (QuibLift{0.95, 6.0, 0.0, 0.0}));
    }

    void layerRunsBothWays()
    {
        auto* content = new QLabel(QStringLiteral("Блок"));
        QuibTransitionLayer layer(content);
        layer.resize(200, 60);
        layer.show();
        // The content becomes visible through the layer, as only the layer was shown.
        QVERIFY(content->isVisible());
        layer.setShown(false, QuibTransition::enterExit(false, true));
        QVERIFY(!content->isVisible()); // a snapshot moves instead
        // 0.05 s is a little over a third of the 0.14 s removal, so opacity, rise and scale must
        // all lie strictly between rest and their end values.
        QuibFrameClock::shared().advance(0.05);
        const QuibLift mid = layer.currentLift();
        QVERIFY(mid.opacity > 0.0 && mid.opacity < 1.0);
        QVERIFY(mid.rise > 0.0 && mid.rise < 0.25);
        QVERIFY(mid.scale < 1.0 && mid.scale > 0.95);
        runClock();
        QVERIFY(!layer.animating());
        // The snapshot is gone, and the content must not come back with the end of the motion.
        QVERIFY(!content->isVisible());
        layer.setShown(true, QuibTransition::enterExit(false, true));
        runClock();
        QVERIFY(content->isVisible());
        // Back at rest the lift is the identity, with no remainder of scale, blur or rise.
        QCOMPARE(layer.currentLift(), QuibLift::identity());
    }

    void appearFadesInOnFirstShow_data()
    {
        QTest::addColumn<bool>("lite");
        QTest::newRow("normal") << false;
        QTest::newRow("reduced") << true;
    }
    void appearFadesInOnFirstShow()
    {
        QFETCH(bool, lite);
        LiteGraphics::shared().setValue(lite);
        QuibTransitionLayer* layer = quibAppear(new QLabel(QStringLiteral("Вход")));
        // The layer has no parent, so the test owns it and frees it even when a check returns
        // early.
        std::unique_ptr<QuibTransitionLayer> owner(layer);
        layer->resize(200, 60);
        layer->show();
        // The first show alone starts the fade; no setShown call is needed.
        QVERIFY(layer->animating());
        QuibFrameClock::shared().advance(0.02);
        const QuibLift early = layer->currentLift();
        QVERIFY(early.opacity > 0.0 && early.opacity < 1.0);
        // Scale and blur move only with full graphics, while the opacity fades in both rows. Both
        // sides are bools, so the reduced row also proves that the scale stays at 1.
        QCOMPARE(early.scale < 1.0, !lite);
        QCOMPARE(early.blur > 0.0, !lite);
        // Together with the 0.02 s before, 0.23 s have passed, just over the 0.22 s of the fade.
        QuibFrameClock::shared().advance(0.21);
        QVERIFY(!layer->animating());
        QVERIFY(layer->content()->isVisible());
    }

    void swapChangesOnlyOnANewValue()
    {
        // Counts the calls to the builder, which shows whether a value led to new content.
        int built = 0;
        QuibSwap swap(
            [&](const QVariant& v) {
                ++built;
                return new QLabel(v.toString());
            },
            QStringLiteral("Защищено"));
        swap.resize(200, 40);
        swap.show();
        QCOMPARE(built, 1);
        // An equal value neither builds content nor starts a motion.
        swap.setValue(QStringLiteral("Защищено"));
        QCOMPARE(built, 1);
        QVERIFY(!swap.animating());
        swap.setValue(QStringLiteral("Не защищено"));
        QCOMPARE(built, 2);
        QVERIFY(swap.animating());
        runClock();
        // The old content goes through deferred deletion, and no event loop runs here to carry it
        // out. Without this call the old label could still be found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!swap.animating());
        QCOMPARE(qobject_cast<QLabel*>(swap.currentContent())->text(), QStringLiteral("Не защищено"));
        QCOMPARE(swap.findChildren<QLabel*>().size(), 1); // the old content is gone
    }

    // Under a cover (the launch splash) motion nobody sees ends at once: no frames and no
    // snapshot; once the cover lifts, the same changes move again.
    void coveredMotionEndsAtOnce_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("covered: at once") << true;
        QTest::newRow("uncovered: moves") << false;
    }
    void coveredMotionEndsAtOnce()
    {
        QFETCH(bool, covered);
        QWidget host;
        // The cover asks this variable through a reference, so changing it later lifts the cover
        // without setting it anew.
        bool covers = covered;
        // The cover belongs to the host, while the motion takes place in the layer and the swap
        // inside it.
        QuibCover::set(&host, [&covers] { return covers; });
        auto* column = new QVBoxLayout(&host);
        auto* layer = new QuibTransitionLayer(new QLabel(QStringLiteral("Блок")));
        auto* swap = new QuibSwap([](const QVariant& v) { return new QLabel(v.toString()); },
                                  QStringLiteral("Защищено"));
        column->addWidget(layer);
        column->addWidget(swap);
        host.resize(200, 120);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        int finished = 0;
        connect(layer, &QuibTransitionLayer::transitionFinished, this, [&finished] { ++finished; });

        layer->setShown(false, QuibTransition::enterExit(false, true));
        swap->setValue(QStringLiteral("Не защищено"));
        // Checked before any clock step: covered motion must not have registered with the clock at
        // all.
        QCOMPARE(QuibFrameClock::shared().activeCount() > 0, !covered);
        QCOMPARE(layer->animating(), !covered);
        // Under the cover the signal comes from within setShown, exactly once. Uncovered it has to
        // wait for the motion to end.
        QCOMPARE(finished, covered ? 1 : 0);
        // Hidden in both rows, but for different reasons: covered, the removal is already over;
        // uncovered, a snapshot stands in for the content.
        QVERIFY(!layer->content()->isVisible());
        if (covered) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!swap->animating());
            const auto labels = swap->findChildren<QLabel*>();
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first()->text(), QStringLiteral("Не защищено"));
            QVERIFY(labels.first()->isVisible());
        }
        // Ends the uncovered row's motion, so that both rows begin the next change from rest.
        runClock();

        covers = false;
        layer->setShown(true, QuibTransition::enterExit(false, true));
        // For the covered row this is the change of behaviour: the same kind of call that ended at
        // once now moves.
        QVERIFY(layer->animating());
        runClock();
        QVERIFY(layer->content()->isVisible());
    }

    // While a swap runs only the texts move: nothing paints the window colour behind them.
    void swapPaintsNoBackground_data()
    {
        // By the swap times above, 0.02 and 0.08 s fall while both texts move. At 0.15 s the old
        // one's 0.12 s are over and the new one's 0.2 s are not.
        QTest::addColumn<double>("at");
        QTest::newRow("start") << 0.02;
        QTest::newRow("middle") << 0.08;
        QTest::newRow("late") << 0.15;
    }
    void swapPaintsNoBackground()
    {
        QFETCH(double, at);
        QuibSwap swap([](const QVariant& v) { return new QLabel(v.toString()); }, QStringLiteral("Защищено"));
        QPalette opaque = swap.palette();
        // Red is easy to tell from the text, so any background painted in the window colour shows
        // up.
        opaque.setColor(QPalette::Window, Qt::red);
        swap.setPalette(opaque);
        swap.resize(300, 40);
        swap.show();
        QVERIFY(QTest::qWaitForWindowExposed(&swap));
        swap.setValue(QStringLiteral("Не защищено"));
        QuibFrameClock::shared().advance(at);
        // Guards the check: after the swap has ended the picture would say nothing about its
        // motion.
        QVERIFY(swap.animating());
        QImage picture(swap.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves out the swap's own background, so red
        // in the picture can only come from what its children paint.
        swap.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        int painted = 0;
        // A pixel counts as background when red is above 128 and green below 64. Pure red (255, 0,
        // 0) counts, while grey text edges such as (200, 200, 200) do not, because their channels
        // are alike.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qRed(picture.pixel(x, y)) > 128 && qGreen(picture.pixel(x, y)) < 64 &&
                    qAlpha(picture.pixel(x, y)) > 0)
                    ++painted;
        QCOMPARE(painted, 0);
    }

    // A wrapped text in a layer takes the height its width needs, also when the text
    // grows after the column is laid out, and gives it back when it shrinks.
    void layerFollowsWrappedTextHeight()
    {
        QWidget column;
        column.setFixedWidth(200);
        auto* box = new QVBoxLayout(&column);
        // Without margins the layer gets the full 200, the same width heightForWidth is asked
        // about below.
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* label = new QLabel(QStringLiteral("Коротко"));
        label->setWordWrap(true);
        auto* layer = new QuibTransitionLayer(label);
        box->addWidget(layer);
        auto* below = new QLabel(QStringLiteral("Ниже"));
        box->addWidget(below);
        // The stretch takes the spare part of the 600 height. Otherwise the layout could share it
        // out and the layer would be taller than its text.
        box->addStretch();
        column.resize(200, 600);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        const int oneLine = label->heightForWidth(200);
        // Layouts settle through posted events, so the height is waited for.
        QTRY_COMPARE(layer->height(), oneLine);

        label->setText(
            QStringLiteral("Очень длинное сообщение об ошибке, которое займёт несколько строк в узкой "
                           "колонке и не должно обрезаться ни сверху, ни снизу"));
        const int lines = label->heightForWidth(200);
        // Makes sure that the text really wraps; with a single line the test would prove nothing.
        QVERIFY(lines > 2 * oneLine);
        QTRY_COMPARE(layer->height(), lines);
        QCOMPARE(label->height(), lines);
        // bottom() is the last row inside the layer: one at 0 with height 50 ends at 49, and the
        // label below starts at 50 or later.
        QVERIFY(below->geometry().top() >= layer->geometry().bottom());

        label->setText(QStringLiteral("Коротко"));
        QTRY_COMPARE(layer->height(), oneLine);
    }

    void shakeOffsets()
    {
        // At whole numbers the shake is at rest, so a finished one leaves nothing displaced.
        QCOMPARE(QuibShake::offset(0.0), 0.0);
        QVERIFY(std::abs(QuibShake::offset(3.0)) < 1e-12);
        // A tenth into a shake the offset is 7.2, nine tenths of the 8 that bounds the swing.
        QVERIFY(std::abs(QuibShake::offset(2.1) - 7.2) < 1e-9);
        QVERIFY(QuibShake::offset(2.3) < 0.0); // it swings back the other way
        // Just before the end the swing has almost died away, so it stops without a jump.
        QVERIFY(std::abs(QuibShake::offset(2.999)) < 0.1);

        int frames = 0;
        QuibShake shake([&] { ++frames; });
        shake.shake();
        double widest = 0.0;
        // The clock runs dry when the shake ends. Steps of 1/120 s are fine enough to catch the
        // offset near its widest.
        while (QuibFrameClock::shared().activeCount() > 0) {
            QuibFrameClock::shared().advance(1.0 / 120.0);
            widest = std::max(widest, std::abs(shake.offset()));
        }
        QVERIFY(widest > 6.0 && widest <= 8.0);
        // One shake adds one to the count, and the offset is then exactly 0.
        QCOMPARE(shake.times(), 1.0);
        QCOMPARE(shake.offset(), 0.0);
        QVERIFY(frames > 10);
    }
};

QUIB_TEST_MAIN(TestTransitions)
#include "tst_transitions.moc"
