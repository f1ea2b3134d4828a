#pragma once
// The connections screen without widgets: the connections open through the tunnel right
// now, polled every 2 s while the screen is shown, and which of the header, the failure
// line and the rows the screen shows for the tunnel's state.

#include "platform/scopedwait.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>

class ConnectionsModel;
class Core;
class PollLoop;

class ActiveConnections final : public QObject
{
    Q_OBJECT
public:
    static inline const QString tunnelOffText =
        QStringLiteral("Туннель выключен — подключений через него нет");
    static inline const QString countText = QStringLiteral("Соединений: %lld");
    static inline const QString noneText = QStringLiteral("Сейчас соединений нет");
    static constexpr std::chrono::milliseconds period{2000};

    explicit ActiveConnections(Core& core, QObject* parent = nullptr);

    // Set before the first poll.
    void setSleeper(ScopedWait::Sleeper sleeper);
    // The screen came on screen, or went away.
    void start();
    void stop();
    bool polling() const;
    QCoro::Task<> load();

    ConnectionsModel& model() const { return *m_list; }

    // What the screen shows around the rows; an empty header is hidden.
    struct Shown
    {
        QString header;
        bool failure = false;
        bool rows = false;
    };
    Shown shown(bool tunnelUp) const;

Q_SIGNALS:
    // The list or the failure flag changed.
    void changed();

private:
    Core& m_core;
    ConnectionsModel* m_list;
    PollLoop* m_poll;
};
