#pragma once
// Split tunnelling without widgets: the state the service keeps (read each time the screen
// appears, written whole on every change), the service's own entries, and the two lists
// of rows the screen shows. A change is shown at once and written; only the reply to the
// latest write is applied, and a refused write puts back what was shown before it.

#include "core/splitrecords.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class Core;
class SplitEntriesModel;

class SplitTunnel final : public QObject
{
    Q_OBJECT
public:
    explicit SplitTunnel(Core& core, QObject* parent = nullptr);

    // Reads the state and then the service's entries. A newer read drops the answers of
    // an older one still running.
    QCoro::Task<> read();
    void save(SplitState state);
    // What an add puts in the list.
    struct Entry
    {
        QString text;
        bool cidr = false; // an address or range, else a site
    };
    // Adds a typed site or address to `state` and saves it; none when the text names
    // nothing to add (blank, or no host in it).
    std::optional<Entry> add(SplitState state, const QString& typed);
    void remove(SplitState state, const QString& value, bool cidr);
    // Removes the user's entry shown in that row.
    void removeRow(int row);

    const std::optional<SplitState>& split() const { return m_split; }
    const std::optional<PolicyRules>& policy() const { return m_policy; }
    const std::optional<QString>& error() const { return m_error; }
    qint64 seq() const { return m_seq; }
    // Writes whose reply or failure came back, applied or not.
    int writesEnded() const { return m_writesEnded; }
    // The user's entries and the service's, as rows.
    SplitEntriesModel& own() const { return *m_own; }
    SplitEntriesModel& service() const { return *m_service; }

Q_SIGNALS:
    // The state, the service's entries or the error changed.
    void changed();

private:
    QCoro::Task<> write(SplitState state, std::optional<SplitState> previous, qint64 seq);
    // Brings the rows in line with the state and tells the screen.
    void update();

    Core& m_core;
    std::optional<SplitState> m_split;
    std::optional<PolicyRules> m_policy;
    std::optional<QString> m_error;
    qint64 m_seq = 0;
    int m_writesEnded = 0;
    QObject* m_reading = nullptr; // one per read; a newer one drops the older read
    SplitEntriesModel* m_own;
    SplitEntriesModel* m_service;
};
