/*
 * Keeps scheduled steps in one shared list and runs each from its own timer or, in manual mode,
 * from advance(). Running or destroying a step takes it off the list, so no dangling pointer stays
 * there. The mode counts when a step is made: a later setManual() leaves existing timers running.
 */
#include "switchsteps.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
struct Line
{
    bool manual = false;
    double now = 0.0;
    std::vector<SwitchStep*> waiting;
};

Line& line()
{
    static Line l;
    return l;
}
} // namespace

SwitchStep::SwitchStep(QObject* context, double due, std::function<void()> step)
    : QObject(context), m_due(due), m_step(std::move(step))
{
    line().waiting.push_back(this);
}

SwitchStep::~SwitchStep()
{
    auto& w = line().waiting;
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

void SwitchStep::run()
{
    auto& w = line().waiting;
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
    // Moved to a local because the step may destroy the context, and this object with it.
    const std::function<void()> step = std::move(m_step);
    deleteLater();
    if (step)
        step();
}

namespace SwitchSteps {
SwitchStep* after(double seconds, QObject* context, std::function<void()> step)
{
    auto* s = new SwitchStep(context, line().now + seconds, std::move(step));
    if (!line().manual) {
        auto* timer = new QTimer(s);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, s, &SwitchStep::run);
        timer->start(int(std::lround(seconds * 1000)));
    }
    return s;
}

void setManual(bool manual)
{
    line().manual = manual;
}

bool manual()
{
    return line().manual;
}

void advance(double seconds)
{
    Line& l = line();
    const double end = l.now + seconds;
    for (;;) {
        SwitchStep* next = nullptr;
        // Rescanned after each run, since a step may add or destroy others; of two equal times,
        // the one scheduled first goes first.
        for (SwitchStep* s : l.waiting)
            if (s->due() <= end + 1e-9 && (!next || s->due() < next->due()))
                next = s;
        if (!next)
            break;
        // Set before running, so a 0.4 s follow-up made by a step due at 0.45 falls due at 0.85,
        // within the same advance(1).
        l.now = std::max(l.now, next->due());
        next->run();
    }
    l.now = end;
}

int waiting()
{
    return int(line().waiting.size());
}
} // namespace SwitchSteps
