/*
 * Parses a timestamp in two steps: the pattern fixes the layout, then Qt checks the values, so
 * month 13 matches yet gives nullopt.
 */
#include "internetdate.h"

#include <QRegularExpression>

std::optional<QDateTime> parseInternetDateTime(const QString& text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2}))")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}
