/*
 * Appends the parts from left to right; with no host the text starts at the colon, as in ":53 ·
 * UDP".
 */
#include "endpoint.h"

QString endpointText(const QString& host, const QString& addr, qint64 port, const QString& network)
{
    QString out;
    if (!host.isEmpty())
        out += addr;
    out += u':' + QString::number(port);
    if (network == QLatin1String("udp"))
        out += QStringLiteral(" · UDP");
    return out;
}
