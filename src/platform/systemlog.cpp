#include "systemlog.h"

#include <cerrno>
#include <syslog.h>

namespace {
std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> o;
    return o;
}

// Characters that change how a log line reads rather than what it says.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f)          // C0, DEL, C1
           || c == 0x2028 || c == 0x2029                 // line and paragraph separators
           || (c >= 0x202a && c <= 0x202e)               // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069)               // isolates
           || c == 0x200e || c == 0x200f || c == 0x061c; // direction marks
}
} // namespace

QString SystemLog::clean(const QString& line)
{
    const bool cut = line.size() > maxLine;
    qsizetype keep = cut ? maxLine - 1 : line.size();
    // Never keep half of a surrogate pair.
    if (cut && keep > 0 && line.at(keep - 1).isHighSurrogate())
        --keep;
    QString out;
    out.reserve(keep + 1);
    for (qsizetype i = 0; i < keep; ++i) {
        const QChar c = line.at(i);
        if (isControl(c.unicode()))
            out += u' ';
        else if (c.isSurrogate() &&
                 !(c.isHighSurrogate() && i + 1 < keep && line.at(i + 1).isLowSurrogate()) &&
                 !(c.isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate()))
            out += QChar(QChar::ReplacementCharacter); // a lone half of a pair
        else
            out += c;
    }
    if (cut)
        out += QChar(0x2026);
    return out;
}

QString SystemLog::logged(const QString& line, const QString& ident)
{
    // syslog puts the program's name before each line itself.
    const QString prefix = ident + QStringLiteral(": ");
    if (!ident.isEmpty() && line.startsWith(prefix) && line.size() > prefix.size())
        return line.mid(prefix.size());
    return line;
}

void SystemLog::write(const QString& line)
{
    const QString cleaned = clean(line);
    // With no openlog() the ident is the program's short name.
    const QString text = logged(cleaned, QString::fromLocal8Bit(program_invocation_short_name));
    const QByteArray utf8 = text.toUtf8();
    syslog(LOG_USER | LOG_ERR, "%s", utf8.constData());
    if (observer())
        observer()(text);
}

void SystemLog::setObserver(std::function<void(const QString&)> o)
{
    observer() = std::move(o);
}
