// The cost of each power-control style while it waits: the control is shown pending
// for a while on the real frame clock and the process's CPU time is reported as a share
// of one core. Run by hand under a display, for example:
//   xvfb-run -a build/bench/bench_switches [seconds per style] [style...]

#include "design/controls/quibpalette.h"
#include "design/controls/quibtheme.h"
#include "switches/powercontrol.h"
#include "switches/switchstyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Runs the event loop for `seconds` and returns the CPU share of one core.
double measure(double seconds)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0) * 100.0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the client's main() sets it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 10.0;
    QuibTheme::shared().setPalette(QuibPalette::night());
    std::printf("%-10s %10s %10s\n", "style", "idle %", "pending %");
    const QStringList only = QApplication::arguments().mid(2);
    for (SwitchStyle style : SwitchStyles::allCases()) {
        if (!only.isEmpty() && !only.contains(SwitchStyles::rawValue(style)))
            continue;
        const QuibPalette& pal = QuibTheme::shared().palette();
        SwitchState state{false, false, pal.orange, [] {}};
        PowerControl control(style, state);
        control.resize(control.sizeHint());
        control.show();
        measure(1.0); // first paint, caches, the slider's sweep start
        const double idle = measure(std::min(seconds, 3.0));
        state.pending = true;
        control.setState(state);
        const double pending = measure(seconds);
        std::printf("%-10s %10.1f %10.1f\n", qPrintable(SwitchStyles::rawValue(style)), idle, pending);
        std::fflush(stdout);
    }
    return 0;
}
