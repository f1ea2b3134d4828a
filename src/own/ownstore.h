#pragma once
// The one in-memory list of the user's own servers: the last good reply of GET
// /api/own, written by the polling screens and read by them, the actions and the home
// screen's server card. Nothing is kept on disk and nothing clears it.

#include "ownserver.h"

#include <QList>
#include <QObject>

#include <optional>

class OwnStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<OwnServer> servers READ servers WRITE setServers NOTIFY serversChanged)
public:
    static OwnStore& shared();

    // Main thread only.
    const QList<OwnServer>& servers() const { return m_servers; }
    // An equal list is stored without a word; any other is stored and announced.
    void setServers(QList<OwnServer> servers);

    // The name of the own server a profile id ("own:" and its number) stands for; none
    // for any other text or when no such server is listed.
    std::optional<QString> title(const std::optional<QString>& profile) const;
    // A server as one line of text names it after its flag: an own server by its listed
    // name without the flag in front, any other by its plain title.
    QString lineTitle(const QString& server) const;

Q_SIGNALS:
    void serversChanged();

private:
    OwnStore() = default;
    QList<OwnServer> m_servers;
};
