#pragma once
// Timed steps of the switch styles (a blink, a cover that drops, the next turn of a
// dial). Each step belongs to a context object and never runs once the context is
// gone; cancelling it is deleting its handle. Tests take over the time line with
// setManual() and move it with advance().
#include <QObject>
#include <QPointer>
#include <functional>

class SwitchStep;

namespace SwitchSteps {
// Runs `step` once, `seconds` from now, unless `context` or the returned handle is
// destroyed first. The handle is owned by the context.
SwitchStep* after(double seconds, QObject* context, std::function<void()> step);
void setManual(bool manual);
bool manual();
// Manual time only: runs every step that falls due, in time order.
void advance(double seconds);
// Steps waiting to run.
int waiting();
} // namespace SwitchSteps

class SwitchStep final : public QObject
{
    Q_OBJECT
public:
    ~SwitchStep() override;
    double due() const { return m_due; }

private:
    friend SwitchStep* SwitchSteps::after(double, QObject*, std::function<void()>);
    friend void SwitchSteps::advance(double);
    SwitchStep(QObject* context, double due, std::function<void()> step);
    void run();

    double m_due;
    std::function<void()> m_step;
};
