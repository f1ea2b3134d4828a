#pragma once
// Shared by the switch tests: a recorded action, states in the current palette, both
// time lines (frame clock and timed steps) under the test's hand, and mouse helpers.
#include "design/controls/quibpalette.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "platform/desktopprobes.h"
#include "platform/haptics.h"
#include "switches/switchstate.h"
#include "switches/switchsteps.h"
#include "switches/switchview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <functional>

struct SwitchFixture
{
    explicit SwitchFixture(bool manual = true)
    {
        DesktopProbes::setShared(&probes);
        Haptics::shared().clear();
        LiteGraphics::shared().setValue(false);
        QuibTheme::shared().setPalette(QuibPalette::night());
        QuibFrameClock::shared().setInstant(!manual);
        QuibFrameClock::shared().setManual(manual);
        SwitchSteps::setManual(manual);
    }
    ~SwitchFixture()
    {
        QuibFrameClock::shared().setManual(false);
        QuibFrameClock::shared().setInstant(false);
        SwitchSteps::setManual(false);
        DesktopProbes::setShared(nullptr);
    }
    SwitchFixture(const SwitchFixture&) = delete;
    SwitchFixture& operator=(const SwitchFixture&) = delete;

    SwitchState state(bool on, bool pending = false)
    {
        const QuibPalette& p = QuibTheme::shared().palette();
        return SwitchState{on, pending, on ? p.brand : p.orange, [this] { ++calls; }};
    }

    // Moves both time lines together in display-rate steps; `watch` runs after each.
    void run(double seconds, const std::function<void()>& watch = {})
    {
        double t = 0.0;
        while (t < seconds - 1e-9) {
            const double dt = std::min(1.0 / 60.0, seconds - t);
            SwitchSteps::advance(dt);
            QuibFrameClock::shared().advance(dt);
            t += dt;
            if (watch)
                watch();
        }
    }

    static void mouse(QWidget* w, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // A press at a logical point, moves by dx in steps, and the release.
    static void drag(SwitchView* v, const QPointF& from, double dx)
    {
        const QPointF start = v->toWidget(from);
        mouse(v, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
            mouse(v, QEvent::MouseMove, start + QPointF(dx * i / 10.0, 0), Qt::LeftButton);
        mouse(v, QEvent::MouseButtonRelease, start + QPointF(dx, 0), Qt::NoButton);
    }
    static void click(SwitchView* v, const QPointF& logical)
    {
        const QPointF at = v->toWidget(logical);
        mouse(v, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(v, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    DesktopProbes probes;
    int calls = 0;
};
