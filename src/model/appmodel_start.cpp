#include "appmodel.h"

#include "core/core.h"

#include "notices/corenotifier.h"
#include "notices/noticetap.h"
#include "platform/notifications.h"

#include <QCoroSignal>

#include <chrono>
#include <memory>

namespace {

struct PollPeriods
{
    static constexpr double home = 2;    // seconds; the home screen shows live figures
    static constexpr double other = 5;   // a window shows another screen
    static constexpr double hidden = 15; // no window on screen, only the tray
};

} // namespace

QCoro::Task<> AppModel::start()
{
    // Set before the first wait, so the tray and the window starting together make one run.
    if (m_started)
        co_return;
    m_started = true;
    QPointer<AppModel> self(this);

    co_await refreshStatus();
    if (!self)
        co_return;
    setVpn(vpnState(m_status.state));
    setVpnKnown(true);

    detach(poll(self));
    QObject::connect(&CoreNotifier::shared(), &CoreNotifier::changed, this,
                     [this] { detach(loadNotices()); });

    if (!m_status.loggedIn) {
        setReady(true);
        co_return;
    }
    if (!co_await loadAccount())
        co_return;
    setReady(true);
    co_await loadNotices();
}

QCoro::Task<bool> AppModel::loadAccount()
{
    QPointer<AppModel> self(this);
    co_await loadProfiles(false);
    if (!self)
        co_return false;
    co_await loadSettings();
    if (!self)
        co_return false;
    takeNotifications();
    co_return true;
}

void AppModel::takeNotifications()
{
    NotificationCenter::current().setDelegate(&NoticeTap::shared());
    CoreNotifier::requestPermission();
}

double AppModel::pollEvery() const
{
    if (!m_windowProbe || !m_windowProbe())
        return PollPeriods::hidden;
    return m_homeVisible ? PollPeriods::home : PollPeriods::other;
}

// Holds the model weakly: the pause ends at once when the model is destroyed, and the
// loop then stops.
QCoro::Task<> AppModel::poll(QPointer<AppModel> self)
{
    while (self) {
        const auto pause = std::make_unique<ScopedWait>(self.data());
        const auto period = std::chrono::milliseconds(qint64(self->pollEvery() * 1000));
        pause->start(self->m_sleeper, period);
        if (!pause->isOver())
            co_await qCoro(pause.get(), &ScopedWait::over);
        if (!self)
            co_return;
        co_await self->tick();
    }
}
