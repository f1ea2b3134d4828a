#pragma once
// One running client per user. A second launch hands off to the first through a
// local socket in the user's own runtime folder and exits; the first then raises its
// window.

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The user's own socket name: in the runtime folder, which only the user can enter.
    static QString defaultName();

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running instance to raise its window; true when one answered.
    bool handOff(int timeoutMs = 1500);
    // Becomes the running instance. A socket left behind by a crashed run is replaced.
    bool listen();

    QString name() const { return m_name; }

Q_SIGNALS:
    void raiseRequested();

private:
    void onConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
