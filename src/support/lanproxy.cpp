/*
 * Maps the proxy block to JSON and holds the stateless rules behind its form. Reading a port and
 * judging it are separate steps: text that is no number turns into the default, while a number out
 * of range passes through for portUsable to refuse. Generated user names and passwords both take
 * their randomness from uniform.
 */
#include "lanproxy.h"

#include "core/jsoncodec.h"

#include <QRandomGenerator>
#include <QRegularExpression>

template <> struct JsonFields<LanProxyState>
{
    using S = LanProxyState;
    static constexpr auto fields =
        std::make_tuple(json::field("enabled", &S::enabled), json::field("port", &S::port),
                        json::field("user", &S::user), json::field("pass", &S::pass));
};

template <> struct JsonFields<SettingsLan>
{
    static constexpr auto fields = std::make_tuple(json::field("lanProxy", &SettingsLan::lanProxy));
};

template <> struct JsonFields<UpdateLan>
{
    static constexpr auto fields = std::make_tuple(json::field("lanProxy", &UpdateLan::lanProxy));
};

JSON_RECORD_CODEC(LanProxyState)
JSON_RECORD_CODEC(SettingsLan)
JSON_RECORD_CODEC(UpdateLan)

namespace LanProxy {

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

qint64 parsePort(const QString& text)
{
    // The anchors demand that the whole text be a number, and \z, unlike $, does not tolerate a
    // final line break: "80\n" gives 10809.
    static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString t = trimSpacesAndTabs(text);
    if (!number.match(t).hasMatch())
        return defaultPort;
    bool ok = false;
    // The pattern sets no limit on digits, so a number too large for 64 bits fails here and
    // becomes the default too.
    const qint64 value = t.toLongLong(&ok, 10);
    return ok ? value : defaultPort;
}

bool portUsable(qint64 port)
{
    return port >= firstPort && port <= lastPort;
}

bool passBlank(const QString& pass)
{
    return pass.trimmed().isEmpty();
}

bool passWeak(const QString& pass)
{
    return pass.trimmed().size() < passLength;
}

quint32 uniform(quint32 bound)
{
    // Draws above the last whole multiple of bound are thrown away, so every value is equally likely.
    const quint64 span = quint64(1) << 32;
    // bound must not be 0. For 9000 the limit is 4294962000, so the top 5296 draws are repeated;
    // for a power of two it is the full 2^32, which needs 64 bits.
    const quint64 limit = span - span % bound;
    for (;;) {
        const quint64 draw = QRandomGenerator::system()->generate();
        if (draw < limit)
            return quint32(draw % bound);
    }
}

QString randomPass()
{
    QString out;
    for (qsizetype i = 0; i < passLength; ++i)
        out.append(passAlphabet.at(uniform(quint32(passAlphabet.size()))));
    return out;
}

QString randomUser()
{
    return userPrefix + QString::number(1000 + uniform(9000));
}

QString addressLine(const std::optional<QString>& lanAddr, const QString& portText)
{
    // An empty address counts as none.
    if (lanAddr && !lanAddr->isEmpty())
        return *lanAddr;
    return QStringLiteral("адрес этого компьютера:") + portText;
}

QString copyText(const QString& address, const QString& user, const QString& pass)
{
    return address + u'\n' + user + u'\n' + pass;
}

} // namespace LanProxy
