/*
 * Fills slots left to right in one pass over the original text, so inserted values are never
 * scanned.
 */
#include "placeholders.h"

#include <QRegularExpression>

QString fillPlaceholders(QString text, const QStringList& values)
{
    static const QRegularExpression slot(QStringLiteral("%@|%lld"));
    QString out;
    qsizetype from = 0;
    qsizetype next = 0;
    auto it = slot.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        // Slots beyond the last value stay: "%@/%lld" with only "5" gives "5/%lld".
        out += next < values.size() ? values[next++] : m.captured();
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}
