#pragma once
// Haptic feedback requests. The desktop has no haptic engine we can reach, so a
// request is only recorded; tests read the record.
#include <QList>
#include <QObject>

class Haptics final : public QObject
{
    Q_OBJECT
public:
    enum class Kind { success, impactMedium, impactLight, selection };
    Q_ENUM(Kind)

    static Haptics& shared();

    void request(Kind kind);
    const QList<Kind>& requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

Q_SIGNALS:
    void requested(Haptics::Kind kind);

private:
    Haptics() = default;
    QList<Kind> m_requests;
};
