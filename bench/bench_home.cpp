// What the whole client costs while it shows the home screen: the real window (splash,
// backdrop, cards, status pill, power control) against an in-process demo service whose
// status report the benchmark sets. For each state it reports the process's CPU time as
// a share of one core, wake-ups of the GUI thread and of all threads per second, frames
// (window repaints) per second, paint events per second, the painted area per frame
// (the sum over every widget's paint region) and the one-shot timers still armed on the
// GUI thread. Run by hand, for example:
//   xvfb-run -a build/bench/bench_home [seconds per state] [styles]
// or with QT_QPA_PLATFORM=offscreen. With "styles" it also measures the home screen
// pending in each power-control style; with "demo" the connected row runs on the demo
// service's own reports (rates that vary, game mode) after a real connect; "breakdown"
// lists the widget classes that painted most; "threads" lists the CPU of each thread.
// "events" lists the GUI thread's CPU by event type and receiver class while connected;
// "paints" lists every paint event and layout request for 4.5 s of it ("long": 30 s).
// "glib" runs glib's event loop in place of Qt's own, which the client chooses.
// The demo service runs on a thread of its own, and its CPU and wake-ups are left out of
// the client's figures (its own share is the "svc %" column), as if it ran apart.

#include "threadmeter.h"

#include "design/controls/quibstyle.h"
#include "design/motion/quibframeclock.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/eventloop.h"
#include "platform/preferences.h"
#include "shell/quibapp.h"
#include "switches/switchstyle.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPaintEvent>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace {
using bench::ServiceThread;

const ServiceThread* service = nullptr;

double serviceCpu()
{
    return bench::threadSamples().value(service->tid).cpu;
}

// CPU seconds of the process without the demo service's thread.
double clientCpu()
{
    return bench::processCpu() - serviceCpu();
}

// Counts paint events and their area over the whole application, and repaints of windows.
class PaintMeter : public QObject
{
public:
    qint64 paints = 0, frames = 0;
    double area = 0;
    double firstSplashCpu = -1; // CPU time at the splash's first paint
    double firstHomeCpu = -1;   // and at the home screen's first (under the splash's exit fade)
    bool logTimers = false;     // prints every timer event with its time and receiver
    bool logPaints = false;     // prints every paint event with its widget and region, and layout requests
    QElapsedTimer since;
    QHash<QString, std::pair<qint64, double>> byClass; // paint events and area per widget class
    void reset()
    {
        paints = frames = 0, area = 0;
        byClass.clear();
    }
    // The widget classes that painted most, by area.
    QString top(int n) const
    {
        QList<std::pair<double, QString>> list;
        for (auto it = byClass.begin(); it != byClass.end(); ++it)
            list.append({it->second, QStringLiteral("%1 %2×/%3k")
                                         .arg(it.key())
                                         .arg(it->first)
                                         .arg(it->second / 1000, 0, 'f', 0)});
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        QStringList out;
        for (int i = 0; i < std::min(n, int(list.size())); ++i)
            out << list[i].second;
        return out.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (logTimers && event->type() == QEvent::Timer) {
            const QObject* parent = watched->parent();
            std::printf("    %7lld ms timer %s (%s) of %s\n", qint64(since.elapsed()),
                        watched->metaObject()->className(), qPrintable(watched->objectName()),
                        parent ? parent->metaObject()->className() : "-");
        }
        if (logPaints && event->type() == QEvent::LayoutRequest)
            std::printf("    %7lld ms layout %s (%s)\n", qint64(since.elapsed()),
                        watched->metaObject()->className(), qPrintable(watched->objectName()));
        if (event->type() == QEvent::Paint) {
            if (logPaints) {
                const QRect r = static_cast<QPaintEvent*>(event)->region().boundingRect();
                std::printf("    %7lld ms paint %s (%s) %dx%d+%d+%d of %dx%d\n", qint64(since.elapsed()),
                            watched->metaObject()->className(), qPrintable(watched->objectName()), r.width(),
                            r.height(), r.x(), r.y(), static_cast<QWidget*>(watched)->width(),
                            static_cast<QWidget*>(watched)->height());
            }
            ++paints;
            double a = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                a += double(r.width()) * r.height();
            area += a;
            const QString cls = QString::fromLatin1(watched->metaObject()->className());
            if (firstSplashCpu < 0 && cls == u"SplashView")
                firstSplashCpu = clientCpu();
            if (firstHomeCpu < 0 && cls == u"HomeView")
                firstHomeCpu = clientCpu();
            auto& c = byClass[cls];
            ++c.first;
            c.second += a;
        } else if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
                   static_cast<QWidget*>(watched)->isWindow()) {
            ++frames;
        }
        return false;
    }
};

double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Charges the GUI thread's CPU to the outermost event being delivered, by event type and
// receiver class ("events").
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool timing = false;
    QHash<QString, std::pair<qint64, double>> byEvent; // deliveries and CPU seconds
    QHash<QString, std::pair<qint64, double>> byPaint; // paint events and CPU seconds per class
    std::function<double()> paintedArea;               // the paint meter's running sum

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (timing && event->type() == QEvent::Paint) {
            // A paint event is sent to one widget; its children get their own after it.
            const double t0 = threadCpu();
            QString key = QString::fromLatin1(receiver->metaObject()->className());
            const bool done = QApplication::notify(receiver, event);
            auto& e = byPaint[key];
            ++e.first;
            e.second += threadCpu() - t0;
            return done;
        }
        if (!timing || m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        const double t0 = threadCpu();
        const int type = event->type();
        const double area0 = paintedArea ? paintedArea() : 0;
        // Named before the delivery, which may delete the receiver.
        QString key =
            QStringLiteral("%1 %2").arg(type).arg(QString::fromLatin1(receiver->metaObject()->className()));
        const bool done = QApplication::notify(receiver, event);
        if (paintedArea && type == QEvent::UpdateRequest) {
            // Frames by the area they painted (the sum over the widgets painted).
            const double a = paintedArea() - area0;
            key += QLatin1String(a < 10000 ? " <10k px" : a < 300000 ? " <300k px" : " >=300k px");
        }
        auto& e = byEvent[key];
        ++e.first;
        e.second += threadCpu() - t0;
        --m_depth;
        return done;
    }
    void print(double seconds, double guiCpu) const
    {
        const double sum = printTable(byEvent, seconds, 14);
        std::printf("    (%.1f µs/s in events, %.1f µs/s outside them)\n", sum / seconds * 1e6,
                    (guiCpu - sum) / seconds * 1e6);
        std::printf("paint events by widget class:\n");
        printTable(byPaint, seconds, 12);
    }

private:
    // Prints the rows with the most CPU and returns the sum over all of them.
    static double printTable(const QHash<QString, std::pair<qint64, double>>& table, double seconds, int rows)
    {
        QList<std::pair<double, QString>> list;
        double sum = 0;
        for (auto it = table.begin(); it != table.end(); ++it) {
            sum += it->second;
            list.append({it->second, QStringLiteral("%1 µs/s  %2/s  %3")
                                         .arg(it->second / seconds * 1e6, 7, 'f', 1)
                                         .arg(double(it->first) / seconds, 5, 'f', 2)
                                         .arg(it.key())});
        }
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < std::min(rows, int(list.size())); ++i)
            std::printf("    %s\n", qPrintable(list[i].second));
        return sum;
    }

    int m_depth = 0;
};

struct Figures
{
    double seconds, cpu, serviceCpu, guiWakes, allWakes, frames, paints, areaPerFrame;
};

void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool perThread = false; // "threads": each thread's share of a row

Figures measure(PaintMeter& meter, double seconds)
{
    meter.reset();
    const auto threads0 = bench::threadSamples();
    const double cpu0 = bench::processCpu();
    QElapsedTimer wall;
    wall.start();
    spin(seconds);
    const double s = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = bench::processCpu() - cpu0;
    const auto threads = bench::threadDelta(threads0, bench::threadSamples());
    const bench::ThreadSample svc = threads.value(service->tid);
    qint64 allWakes = 0;
    QStringList shares;
    for (auto it = threads.begin(); it != threads.end(); ++it) {
        if (it.key() == service->tid)
            continue;
        allWakes += it->wakes;
        if (it->cpu > 0)
            shares << QStringLiteral("%1 %2").arg(it->name).arg(it->cpu / s * 100.0, 0, 'f', 3);
    }
    if (perThread)
        std::printf("    threads (cpu %%): %s\n", qPrintable(shares.join(QStringLiteral(", "))));
    return {s,
            (cpu - svc.cpu) / s * 100.0,
            svc.cpu / s * 100.0,
            double(threads.value(int(::getpid())).wakes) / s,
            double(allWakes) / s,
            double(meter.frames) / s,
            double(meter.paints) / s,
            meter.frames ? meter.area / double(meter.frames) : 0.0};
}

void header()
{
    std::printf("%-22s %8s %9s %9s %8s %8s %12s %7s %7s\n", "state", "cpu %", "gui wk/s", "all wk/s",
                "frames/s", "paints/s", "px/frame", "armed", "svc %");
}

// One-shot timers still armed on the GUI thread (each wakes it once when it goes off).
int armedSingleShots()
{
    int n = 0;
    if (const QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
        for (const QObject* o : d->children())
            n += qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0;
    return n;
}

void row(const QString& name, const Figures& f)
{
    std::printf("%-22s %8.2f %9.1f %9.1f %8.1f %8.1f %12.0f %7d %7.2f\n", qPrintable(name), f.cpu, f.guiWakes,
                f.allWakes, f.frames, f.paints, f.areaPerFrame, armedSingleShots(), f.serviceCpu);
    std::fflush(stdout);
}

bool breakdown = false;
void rowOf(const QString& name, PaintMeter& meter, double seconds)
{
    row(name, measure(meter, seconds));
    if (breakdown)
        std::printf("    painted: %s\n", qPrintable(meter.top(8)));
}
} // namespace

int main(int argc, char** argv)
{
    // The event loop the client runs; "glib" measures glib's instead.
    bool glibLoop = false;
    for (int i = 1; i < argc; ++i)
        glibLoop = glibLoop || qstrcmp(argv[i], "glib") == 0;
    const bool loopChosen = !glibLoop && EventLoop::preferQtLoop();
    TimedApplication app(argc, argv);
    EventLoop::restoreEnvironment(loopChosen);
    QApplication::setStyle(new QuibStyle);
    Accessibility::install();
    const QStringList args = QApplication::arguments();
    const double seconds = args.size() > 1 ? args.at(1).toDouble() : 5.0;
    const bool styles = args.contains(QStringLiteral("styles"));
    breakdown = args.contains(QStringLiteral("breakdown"));
    // As the client's main() sets it; "pool=N" measures another limit.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("pool=")))
            QThreadPool::globalInstance()->setMaxThreadCount(a.mid(5).toInt());

    IsolatedDefaults defaults;
    // "demo": the demo service's own reports (varying rates, game mode) for the connected row.
    const bool demoStatus = args.contains(QStringLiteral("demo"));
    perThread = args.contains(QStringLiteral("threads"));
    qRegisterMetaType<FakeService::Request>();
    ServiceThread serviceThread;
    serviceThread.demoStatus = demoStatus;
    serviceThread.startService();
    service = &serviceThread;
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token + '\n');
    Core core(serviceThread.base, tokenFile.path());

    for (const QString& a : args)
        if (a.startsWith(QStringLiteral("style=")))
            Prefs::switchStyle.set(a.mid(6)); // the style of the first rows
    PaintMeter meter;
    app.installEventFilter(&meter);

    QUIBApp quib({}, [&] { return std::make_unique<AppModel>(core); });

    // Start-up: from launch until the splash has finished (its view is gone).
    const double cpu0 = clientCpu();
    QElapsedTimer wall;
    wall.start();
    QStringList startRequests; // the requests of the first seconds, with their times
    QObject::connect(serviceThread.fake, &FakeService::requestReceived, &app,
                     [&](const FakeService::Request& r) {
                         if (wall.elapsed() < 8000)
                             startRequests << QStringLiteral("%1 %2").arg(wall.elapsed()).arg(r.route());
                     });
    meter.reset();
    quib.launch();
    const quint64 ticks0 = QuibFrameClock::shared().tickCount();
    while (wall.elapsed() < 10000) {
        spin(0.02);
        bool gone = true;
        for (QWidget* w : quib.window()->findChildren<QWidget*>())
            if (w->inherits("SplashView"))
                gone = false;
        if (gone)
            break;
    }
    const double splashWall = double(wall.nsecsElapsed()) / 1e9;
    const double splashEndCpu = clientCpu();
    const double splashCpu = splashEndCpu - cpu0;
    std::printf(
        "start-up to splash end: %.2f s wall, %.3f s CPU (%.3f s from its first frame, %.3f s from the "
        "home screen's first), %lld frames, %llu clock ticks, %.0f px/frame\n",
        splashWall, splashCpu, meter.firstSplashCpu < 0 ? 0.0 : splashEndCpu - meter.firstSplashCpu,
        meter.firstHomeCpu < 0 ? 0.0 : splashEndCpu - meter.firstHomeCpu, qint64(meter.frames),
        static_cast<unsigned long long>(QuibFrameClock::shared().tickCount() - ticks0),
        meter.frames ? meter.area / double(meter.frames) : 0.0);
    if (breakdown)
        std::printf("    painted: %s\n", qPrintable(meter.top(8)));
    header();

    // Let the first polls and the start-up loads settle.
    spin(std::max(3.0, 8.0 - double(wall.elapsed()) / 1000));
    if (args.contains(QStringLiteral("requests")))
        std::printf("requests of the first 8 s (ms route): %s\n",
                    qPrintable(startRequests.join(QStringLiteral(", "))));
    rowOf(QStringLiteral("idle, tunnel off"), meter, seconds);

    serviceThread.state = ServiceThread::connecting;
    spin(3.0); // the next poll shows it
    rowOf(QStringLiteral("pending (") + Prefs::switchStyle.value() + u')', meter, seconds);

    serviceThread.state = ServiceThread::connected;
    if (demoStatus)
        AppModel::detach(quib.model().connect());
    spin(demoStatus ? 8.0 : 3.0);
    rowOf(QStringLiteral("connected idle"), meter, std::max(seconds, 10.0));
    if (args.contains(QStringLiteral("events"))) {
        const double s = std::max(seconds, 10.0);
        const double cpu0 = threadCpu();
        std::printf("GUI thread CPU by event (type receiver):\n");
        app.byEvent.clear();
        app.byPaint.clear();
        app.paintedArea = [&meter] { return meter.area; };
        app.timing = true;
        spin(s);
        app.timing = false;
        app.print(s, threadCpu() - cpu0);
    }
    if (args.contains(QStringLiteral("paints"))) {
        std::printf("paint events while connected:\n");
        meter.since.start();
        meter.logPaints = true;
        spin(args.contains(QStringLiteral("long")) ? 30.0 : 4.5);
        meter.logPaints = false;
    }

    if (args.contains(QStringLiteral("timers"))) {
        serviceThread.state = ServiceThread::offline;
        spin(3.0);
        std::printf("timer events while idle with the tunnel off:\n");
        meter.since.start();
        meter.logTimers = true;
        spin(6.0);
        meter.logTimers = false;
    }
    if (styles) {
        serviceThread.state = ServiceThread::connecting;
        spin(3.0);
        for (SwitchStyle style : SwitchStyles::allCases()) {
            Prefs::switchStyle.set(SwitchStyles::rawValue(style));
            spin(1.0);
            rowOf(QStringLiteral("pending ") + SwitchStyles::rawValue(style), meter, seconds);
        }
    }
    return 0;
}
