#pragma once
// SIGTERM, SIGINT and SIGHUP end the run the way quitting from the menu does: the handler
// only wakes the event loop, which then emits received(), so everything the run holds
// (its single-instance lock and socket, unsaved preferences) is let go in order. A second
// such signal while the first is being handled ends the process at once.

#include <QObject>

class QSocketNotifier;

class QuitSignals final : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
