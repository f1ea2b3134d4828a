#pragma once
// The demo service's notices and problem reports: a feed with an important warning and
// a few ordinary notices that keeps what the client dismisses, clears and sees; a crash
// of the previous run that a sent or declined report clears; and a required update.
// Tests that drive the whole window keep all of it away unless they turn it on.

#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>

class DemoNotices : public QObject
{
    Q_OBJECT
public:
    // Whether a new demo serves the feed, the crash and the update. The hand-run demo
    // turns it on; tests that want it set it before building their demo.
    static inline bool incidents = false;

    explicit DemoNotices(FakeService& service, QObject* parent = nullptr);

    // Adds the crash flag and the update part to a status report.
    void addTo(QJsonObject& status) const;

private:
    QByteArray feed() const;

    bool m_on;
    QJsonArray m_notices;
    bool m_crashed = false;
    int m_reports = 0;
};
