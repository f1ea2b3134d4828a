#pragma once
// The demo service's notices and problem reports: a feed of a few ordinary notices (one
// of them an important warning, when asked) that keeps what the client dismisses, clears
// and sees, as long as asked; a crash of the previous run that a sent or declined report
// clears; and a required update. A demo with none of these serves an empty feed.

#include "demooptions.h"
#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>

class DemoNotices : public QObject
{
    Q_OBJECT
public:
    DemoNotices(FakeService& service, const DemoOptions& options, QObject* parent = nullptr);

    // Adds the crash flag and the update part to a status report.
    void addTo(QJsonObject& status) const;

private:
    QByteArray feed() const;

    bool m_update = false;
    QJsonArray m_notices;
    bool m_crashed = false;
    int m_reports = 0;
};
