/*
 * Turns the VPN on and off through the service and can switch post-quantum set-up off before
 * connecting. toggle() chooses between connect() and disconnectBody() by the state shown. After a
 * request, tick() or refreshStatus() brings the model in line with the service.
 */
#include "appmodel.h"

#include "core/core.h"
#include "core/l10n.h"

#include <QJsonObject>

namespace {

struct ConnectRequest
{
    QString name;
    bool automatic = false;
};

} // namespace

template <> struct JsonFields<ConnectRequest>
{
    static constexpr auto fields = std::make_tuple(json::field("name", &ConnectRequest::name),
                                                   json::field("auto", &ConnectRequest::automatic));
};

QCoro::Task<> AppModel::connect()
{
    co_await run([this] { return connectBody(); });
}

QCoro::Task<> AppModel::connectBody()
{
    QPointer<AppModel> self(this);
    if (m_vpn != VpnStatus::connecting)
        setVpn(VpnStatus::connecting);

    // With nothing selected the request carries an empty name and auto true; with "A" selected it
    // carries "A" and auto false.
    const ConnectRequest request{m_selected.value_or(QString()), !m_selected.has_value()};
    // A co_await is not allowed inside a catch handler, so the failure and its reason are kept for
    // the steps below.
    std::exception_ptr failure;
    std::optional<QString> reason;
    try {
        co_await m_core.send<Ignored>(Endpoints::connect, request);
    } catch (const APIError& e) {
        failure = std::current_exception();
        reason = e.reason;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    // The service retries post-quantum set-up by itself; the poll shows its progress.
    if (!failure || reason == u"pq_unavailable") {
        co_await tick();
        co_return;
    }
    if (reason == u"update_required") {
        setUpdateBlocked(true);
        setUpdateLater(false);
        co_await tick();
        co_return;
    }
    // The fresh status may name a cause the exception did not, and that cause has its own text.
    // Otherwise the first failure is thrown again.
    co_await refreshStatus();
    if (!self)
        co_return;
    if (m_status.reason == u"operator_balance")
        throw APIError(operatorBalanceText);
    std::rethrow_exception(failure);
}

QCoro::Task<> AppModel::toggle()
{
    // A connection still being set up counts as on, so toggling it calls it off.
    if (m_vpn == VpnStatus::connecting || looksUp()) {
        setVpn(VpnStatus::disconnecting);
        co_await run([this] { return disconnectBody(); });
    } else {
        co_await connect();
    }
}

QCoro::Task<> AppModel::disconnectBody()
{
    QPointer<AppModel> self(this);
    const QJsonObject empty;
    co_await m_core.send<Ignored>(Endpoints::disconnect, empty);
    if (self)
        co_await tick();
}

QCoro::Task<> AppModel::connectWithoutPQ()
{
    // Without the service's settings the write would send the built-in defaults and
    // overwrite the user's own.
    if (!m_settingsLoaded) {
        setMessage(L(settingsLoadingText));
        detach(loadSettings());
        co_return;
    }
    QPointer<AppModel> self(this);
    co_await run([this] { return writeSettingsWithoutPQ(); });
    // If the write failed, pq is still on in the model and no connection is tried.
    if (self && !m_settings.tunnel.pq)
        co_await connect();
}

QCoro::Task<> AppModel::writeSettingsWithoutPQ()
{
    QPointer<AppModel> self(this);
    // Changed on a copy: m_settings keeps its values until the service answers with what it wrote.
    Settings changed = m_settings;
    changed.tunnel.pq = false;
    Settings written = co_await m_core.send<Settings>(Endpoints::settingsWrite, changed);
    if (self)
        setSettings(std::move(written));
}
