#pragma once
// Notices when the process that started us is gone: once it dies we are re-parented,
// so the parent process id changes.

#include <QObject>
#include <QTimer>

namespace overlay {

class ParentWatch final : public QObject
{
    Q_OBJECT
public:
    static constexpr int periodMs = 5000;

    // Looks every period whether the parent is still `parentPid`.
    explicit ParentWatch(qint64 parentPid, QObject* parent = nullptr);

    static qint64 currentParent();

Q_SIGNALS:
    void parentChanged();

private:
    qint64 m_parent;
    QTimer m_timer;
};

} // namespace overlay
