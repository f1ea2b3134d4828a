#include "internetdate.h"

#include <QRegularExpression>

std::optional<QDateTime> parseInternetDateTime(const QString& text, InternetDateForm form)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(
        R"([0-9]{4}-[0-9]{2}-[0-9]{2}T([0-9]{2}):[0-9]{2}:[0-9]{2}(\.[0-9]+)?(Z|[+-][0-9]{2}(:?)[0-9]{2}))")));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    if (!form.fraction && m.hasCaptured(2))
        return std::nullopt;
    if (!form.offsetWithoutColon && m.captured(3) != u"Z" && m.captured(4).isEmpty())
        return std::nullopt;
    if (!form.endOfDay && m.captured(1) == u"24")
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}
