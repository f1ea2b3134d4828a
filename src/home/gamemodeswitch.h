#pragma once
// Game mode as the home screen's chip switches it, without widgets: the position asked
// for shows until the service's status turns over, the request is out while `busy`, and
// a refused switch falls back to the status at once.

#include <QCoroTask>
#include <QObject>

#include <optional>

class AppModel;

class GameModeSwitch final : public QObject
{
    Q_OBJECT
public:
    explicit GameModeSwitch(AppModel& model, QObject* parent = nullptr);

    // On as asked, else as the status says.
    bool on() const;
    bool busy() const { return m_busy; }
    const std::optional<bool>& pending() const { return m_pending; }
    // Asks for the other position; on success the status is read again.
    QCoro::Task<> flip();

Q_SIGNALS:
    // `on` or `busy` may have changed.
    void changed();

private:
    void statusChanged();

    AppModel& m_model;
    std::optional<bool> m_pending;
    bool m_busy = false;
    bool m_hadGame = false;
};
