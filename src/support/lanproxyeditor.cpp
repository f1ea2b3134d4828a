/*
 * Keeps the typed form beside the block last agreed with the service and moves data between them
 * in two coroutines. load() fills the form, and save() does nothing until a load has succeeded; it
 * then checks a parsed copy of the form and sends that. Either coroutine can resume after the
 * editor is gone, so a QPointer is tested after each wait before members are touched.
 */
#include "lanproxyeditor.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/l10n.h"

#include <QCoroSignal>
#include <QPointer>

LanProxyEditor::LanProxyEditor(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

void LanProxyEditor::setText(QString& field, const QString& text)
{
    // An unchanged text is not announced, so a screen that writes the same text back while
    // redrawing does not set off another redraw.
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void LanProxyEditor::setPort(const QString& port)
{
    setText(m_port, port);
}

void LanProxyEditor::setUser(const QString& user)
{
    setText(m_user, user);
}

void LanProxyEditor::setPass(const QString& pass)
{
    setText(m_pass, pass);
}

QCoro::Task<> LanProxyEditor::load()
{
    QPointer<LanProxyEditor> self(this);
    // With two loads under way the counter stands at 2, so the reply to load 1 is dropped without
    // touching the form.
    const quint64 id = ++m_loads;
    const auto reply = co_await attempt<SettingsLan>(m_core, Endpoints::lanSettings);
    if (!self || id != m_loads)
        co_return;
    if (reply.failure) {
        m_error = reply.failure;
    } else {
        // A reply without the block still counts as loaded, with the proxy off on port 10809.
        const LanProxyState block = reply.value->lanProxy.value_or(LanProxyState{});
        m_loaded = block;
        m_enabled = block.enabled;
        m_port = QString::number(block.port);
        m_user = block.user;
        m_pass = block.pass;
    }
    Q_EMIT changed();
}

void LanProxyEditor::flipSwitch(bool on)
{
    m_enabled = on;
    if (on) {
        if (LanProxy::trimSpacesAndTabs(m_user).isEmpty())
            m_user = LanProxy::randomUser();
        if (m_pass.isEmpty())
            m_pass = LanProxy::randomPass();
    }
    Q_EMIT changed();
}

QCoro::Task<> LanProxyEditor::save()
{
    // Without a loaded block, the form's initial values could overwrite the service's.
    if (!m_loaded || m_busy)
        co_return;
    UpdateLan body;
    body.lanProxy.enabled = m_enabled;
    body.lanProxy.port = LanProxy::parsePort(m_port);
    body.lanProxy.user = LanProxy::trimSpacesAndTabs(m_user);
    body.lanProxy.pass = m_pass;
    // A proxy switched on without a user name or a password (spaces are none) would serve
    // anyone on the network, and on a port it cannot listen on it would not serve at all.
    if (body.lanProxy.enabled) {
        std::optional<QString> refused;
        if (body.lanProxy.user.isEmpty() || LanProxy::passBlank(body.lanProxy.pass))
            refused = L(openProxyText);
        else if (!LanProxy::portUsable(body.lanProxy.port))
            refused = L(portRangeText);
        if (refused) {
            m_error = refused;
            Q_EMIT changed();
            co_return;
        }
    }
    QPointer<LanProxyEditor> self(this);
    m_busy = true;
    Q_EMIT changed();
    const auto reply = co_await attempt<SettingsLan>(m_core, Endpoints::lanSettingsWrite, body);
    if (!self)
        co_return;
    if (reply.failure) {
        m_error = reply.failure;
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }
    m_loaded = reply.value->lanProxy.value_or(body.lanProxy);
    m_error.reset();
    m_saved = true;
    Q_EMIT changed();
    {
        const auto wait = std::make_unique<ScopedWait>(this);
        wait->start(m_sleeper, savedFor);
        // A wait that ended within start() has no signal left to give, and awaiting it would hang
        // with m_busy set.
        if (!wait->isOver())
            co_await qCoro(wait.get(), &ScopedWait::over);
    }
    if (!self)
        co_return;
    m_saved = false;
    m_busy = false;
    Q_EMIT changed();
}

// Worked out on each call, so the warning follows the typing: with the switch on and no error
// stored, "abc" brings it, while a blank password does not, because save() refuses that.
std::optional<QString> LanProxyEditor::errorLine() const
{
    if (m_error)
        return m_error;
    // A short password is the user's choice; they are told what it risks.
    if (m_enabled && !LanProxy::passBlank(m_pass) && LanProxy::passWeak(m_pass))
        return L(weakPassText);
    return std::nullopt;
}
