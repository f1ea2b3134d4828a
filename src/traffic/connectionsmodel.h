#pragma once
// The connections list of the screen, without widgets: one poll's reply is compared with
// the last one, read (off the GUI thread when large) and applied as changes of the rows
// that differ. Rows are identified by their position in the reply.

#include "core/trafficrecords.h"

#include <QAbstractListModel>
#include <QCoroTask>

#include <optional>

class ConnectionsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ConnectionsModel(QObject* parent = nullptr);

    static QString routeLabel(const QString& route);
    // The two lines of a row.
    static QString title(const ActiveConn& conn);
    static QString detail(const ActiveConn& conn);

    // None until the first poll that succeeded.
    const std::optional<QList<ActiveConn>>& list() const { return m_list; }
    bool failed() const { return m_failed; }
    const ActiveConn& at(int row) const { return m_list->at(row); }
    // Rows that took new data (new or changed) since the model was made.
    int rowUpdates() const { return m_rowUpdates; }

    // One poll's outcome: the body of a 2xx answer, or none for a failed poll.
    QCoro::Task<> take(std::optional<QByteArray> body);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    // The list or the failure flag changed.
    void changed();

private:
    void setFailed(bool failed);

    std::optional<QList<ActiveConn>> m_list;
    QByteArray m_body; // the reply the list was read from
    int m_count = 0;   // rows the views know of: while the list is replaced it may differ
    bool m_failed = false;
    int m_rowUpdates = 0;
};
