#pragma once
// A believable journal visit for the benchmarks: host `h<hostNo>.site<site>.<tld>`, the
// rest drawn from `rng` in a fixed order, so a seed always gives the same journal.
#include <QDateTime>
#include <QJsonObject>
#include <QRandomGenerator>

inline QJsonObject benchVisit(QRandomGenerator& rng, int hostNo, int site)
{
    static const char* const tlds[] = {"com", "ru", "org", "co.uk", "net", "com.tr", "io"};
    static const char* const routes[] = {"", "direct", "ai"};
    const QString last = QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC)
                             .addSecs(rng.bounded(86400))
                             .toString(Qt::ISODateWithMs);
    return QJsonObject{{"host", QStringLiteral("h%1.site%2.%3").arg(hostNo).arg(site).arg(tlds[site % 7])},
                       {"addr", QStringLiteral("203.0.%1.%2").arg(rng.bounded(256)).arg(rng.bounded(256))},
                       {"port", 443},
                       {"network", "tcp"},
                       {"route", routes[rng.bounded(3)]},
                       {"first", last},
                       {"last", last},
                       {"count", qint64(rng.bounded(50))},
                       {"up", qint64(rng.bounded(1 << 20))},
                       {"down", qint64(rng.bounded(1 << 24))}};
}
