// What a change of theme costs the GUI thread: the whole client window (840 px high)
// against the in-process demo service, its tabs visited once and the settings screen
// (where the theme is chosen) shown, switched between day and night again and again as
// the "Тема" picker does. For each switch it measures the GUI thread's CPU and the wall
// time from the choice until the window's next frame has been painted (the palette
// stored, every follower re-themed and what is visible repainted), then the rest of the
// cross-fade: its frames and their CPU. Run by hand, for example:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_theme [switches] [tab=home|servers|settings]
// Under callgrind only the switches up to their first frame are collected, so the
// instruction count repeats from run to run:
//   QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --collect-atstart=no build/bench/bench_theme 6
// ("fade" collects the rest of the cross-fade as well, whose frames follow the wall clock).
// The demo service runs on a thread of its own; its CPU is left out.

#include "threadmeter.h"

#include "design/controls/quibstyle.h"
#include "design/controls/quibtheme.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/eventloop.h"
#include "platform/preferences.h"
#include "shell/maintabs.h"
#include "shell/quibapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS
#define RUNNING_ON_VALGRIND 0
#endif

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
double threadCpu()
{
    return bench::secondsOf(CLOCK_THREAD_CPUTIME_ID);
}

// Counts the frames of one window: a frame is the delivery of its update request, in
// which every dirty widget paints and the backing store is flushed.
class FrameApplication : public QApplication
{
public:
    using QApplication::QApplication;
    QWidget* window = nullptr;
    qint64 frames = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool frame = window && receiver == window && event->type() == QEvent::UpdateRequest;
        const bool done = QApplication::notify(receiver, event);
        frames += frame;
        return done;
    }
};

void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `seconds` have passed.
bool spinUntil(const std::function<bool()>& done, double seconds)
{
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(int(seconds * 1000));
    while (!done()) {
        if (!limit.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double worst(const QList<double>& v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}
} // namespace

int main(int argc, char** argv)
{
    const bool loopChosen = EventLoop::preferQtLoop();
    FrameApplication app(argc, argv);
    EventLoop::restoreEnvironment(loopChosen);
    QApplication::setStyle(new QuibStyle);
    Accessibility::install();
    // As the client's main() sets it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const QStringList args = QApplication::arguments();
    const int switches = args.size() > 1 && args.at(1).toInt() > 0 ? args.at(1).toInt() : 20;
    // "fade": callgrind collects the whole cross-fade too (its frames follow the wall clock).
    const bool collectFade = args.contains(QStringLiteral("fade"));
    MainTabs::Item tab = MainTabs::Item::settings;
    for (const QString& a : args) {
        if (a == u"tab=home")
            tab = MainTabs::Item::home;
        else if (a == u"tab=servers")
            tab = MainTabs::Item::servers;
    }

    IsolatedDefaults defaults;
    Prefs::theme.set(QStringLiteral("night"));
    qRegisterMetaType<FakeService::Request>();
    bench::ServiceThread service;
    service.demoStatus = true;
    service.startService();
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token + '\n');
    Core core(service.base, tokenFile.path());
    QUIBApp quib({}, [&] { return std::make_unique<AppModel>(core); });
    quib.launch();
    MainWindow* window = quib.window();
    // The full height whatever screen the platform reports.
    window->setFixedSize(MainWindow::frameSize(std::nullopt));
    app.window = window;

    // The splash ends and the demo's data comes in; every tab is built once.
    MainTabs* tabs = nullptr;
    spinUntil([&] { return (tabs = window->findChild<MainTabs*>()) != nullptr; }, 20);
    if (!tabs) {
        std::fprintf(stderr, "the tabs never came\n");
        return 1;
    }
    spin(3.0);
    for (MainTabs::Item item : {MainTabs::Item::servers, MainTabs::Item::settings, MainTabs::Item::home}) {
        tabs->setTab(item);
        spin(1.5);
    }
    tabs->setTab(tab);
    spin(2.0);
    std::printf("window %dx%d, tab %d, %d widgets\n", window->width(), window->height(), int(tab),
                int(window->findChildren<QWidget*>().size()));

    QuibTheme& theme = QuibTheme::shared();
    // "shots=DIR": the window on each tab in day and night, to compare looks across changes.
    for (const QString& a : args) {
        if (!a.startsWith(QStringLiteral("shots=")))
            continue;
        for (const char* choice : {"day", "night"}) {
            Prefs::theme.set(QString::fromLatin1(choice));
            for (MainTabs::Item item :
                 {MainTabs::Item::home, MainTabs::Item::servers, MainTabs::Item::settings}) {
                tabs->setTab(item);
                spin(2.0);
                window->grab().save(
                    QStringLiteral("%1/%2-%3.png").arg(a.mid(6), QString::fromLatin1(choice)).arg(int(item)));
            }
        }
        return 0;
    }
    // The frame count when the shown colours last changed: the next frame shows them.
    qint64 lastChange = 0;
    QObject::connect(&theme, &QuibTheme::paletteChanged, &app, [&] { lastChange = app.frames; });
    QList<double> firstCpu, firstWall, fadeCpu, fadeFrames;
    for (int i = 0; i < switches; ++i) {
        const QString choice = i % 2 ? QStringLiteral("night") : QStringLiteral("day");
        const qint64 frames0 = app.frames;
        QElapsedTimer wall;
        const double cpu0 = threadCpu();
        CALLGRIND_TOGGLE_COLLECT;
        wall.start();
        Prefs::theme.set(choice);
        const bool painted = spinUntil([&] { return app.frames > frames0; }, 10);
        if (!collectFade)
            CALLGRIND_TOGGLE_COLLECT;
        const double cpu1 = threadCpu();
        firstCpu << (cpu1 - cpu0) * 1000;
        firstWall << double(wall.nsecsElapsed()) / 1e6;
        // The rest of the cross-fade, until the shown colours are the new palette's and
        // that frame is painted.
        spinUntil([&] { return theme.palette() == theme.target() && app.frames > lastChange; }, 10);
        if (collectFade)
            CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS; // one profile per switch
        fadeCpu << (threadCpu() - cpu1) * 1000;
        fadeFrames << double(app.frames - frames0 - 1);
        std::printf("switch %2d to %-5s first frame %7.1f ms CPU %7.1f ms wall%s, fade %7.1f ms CPU in %3.0f "
                    "frames\n",
                    i + 1, qPrintable(choice), firstCpu.last(), firstWall.last(),
                    painted ? "" : " (no frame)", fadeCpu.last(), fadeFrames.last());
        std::fflush(stdout);
        spin(RUNNING_ON_VALGRIND ? 2.0 : 0.6); // the backdrop's own fade ends, the caches settle
    }
    std::printf("first frame: median %.1f ms CPU (worst %.1f), median %.1f ms wall (worst %.1f)\n",
                median(firstCpu), worst(firstCpu), median(firstWall), worst(firstWall));
    std::printf("rest of the fade: median %.1f ms CPU (worst %.1f) in a median %.0f frames\n",
                median(fadeCpu), worst(fadeCpu), median(fadeFrames));
    return 0;
}
