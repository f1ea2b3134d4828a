#pragma once
// The LAN proxy form without a widget: the switch, port, user name and password as typed,
// the last block the service holds, and the load and the save. Switching on fills an
// empty user name and password with generated ones. The proxy is never saved switched on
// without a user name and a password: it would be open to the whole network. Every change
// is announced by changed(); the screen redraws from the state.

#include "lanproxy.h"
#include "platform/scopedwait.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

class Core;

class LanProxyEditor final : public QObject
{
    Q_OBJECT
public:
    static inline const QString openProxyText =
        QStringLiteral("Укажите логин и пароль: без них прокси открыт всей сети.");
    static inline const QString portRangeText = QStringLiteral("Порт — число от 1 до 65535.");
    static inline const QString weakPassText =
        QStringLiteral("Пароль короче 10 знаков: в сети его легко подобрать.");
    static constexpr std::chrono::milliseconds savedFor{2000};

    explicit LanProxyEditor(Core& core, QObject* parent = nullptr);

    // Tests wake the saved mark's pause themselves.
    void setSleeper(ScopedWait::Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    // A newer load drops the answer of an older one.
    QCoro::Task<> load();
    QCoro::Task<> save();
    // The switch's action.
    void flipSwitch(bool on);

    // The form as typed.
    const QString& port() const { return m_port; }
    const QString& user() const { return m_user; }
    const QString& pass() const { return m_pass; }
    void setPort(const QString& port);
    void setUser(const QString& user);
    void setPass(const QString& pass);

    const std::optional<LanProxyState>& loaded() const { return m_loaded; }
    bool enabled() const { return m_enabled; }
    const std::optional<QString>& error() const { return m_error; }
    // The error line: the error, else the warning about a weak password.
    std::optional<QString> errorLine() const;
    bool saved() const { return m_saved; }
    bool busy() const { return m_busy; }
    bool canSave() const { return m_loaded.has_value() && !m_busy; }

Q_SIGNALS:
    void changed();

private:
    void setText(QString& field, const QString& text);

    Core& m_core;
    ScopedWait::Sleeper m_sleeper = ScopedWait::realSleeper();
    QString m_port = QString::number(LanProxy::defaultPort);
    QString m_user;
    QString m_pass;
    std::optional<LanProxyState> m_loaded;
    bool m_enabled = false;
    std::optional<QString> m_error;
    bool m_saved = false;
    bool m_busy = false;
    quint64 m_loads = 0;
};
