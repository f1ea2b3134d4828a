// The parsers of text from outside on arbitrary UTF-8: the service's error texts, the
// system-log line, the dates of the status and the journal, e-mail addresses and codes.

#include "core/apierror.h"
#include "core/internetdate.h"
#include "core/trafficrecords.h"
#include "login/logintext.h"
#include "platform/systemlog.h"

#include <cstdint>
#include <cstdlib>

// One-time set-ups (ICU's pattern tables, Qt's regular expressions) happen here, so no
// input is charged with them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)APIError::human(QStringLiteral("x"));
    (void)parseInternetDateTime(QStringLiteral("2026-01-01T00:00:00Z"));
    (void)rfc3339(QStringLiteral("2026-01-01T00:00:00Z"));
    (void)isEmail(QStringLiteral("a@b.c"));
    (void)numericCode(QStringLiteral("1"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 6) {
    case 0:
        (void)APIError::human(text);
        break;
    case 1: {
        // One plain line, never longer than the cap.
        const QString line = SystemLog::clean(text);
        if (line.size() > SystemLog::maxLine)
            std::abort();
        for (const QChar c : line) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                std::abort();
        }
        break;
    }
    case 2:
        if (const auto at = parseInternetDateTime(text); at && !at->isValid())
            std::abort();
        if (const auto at = parseInternetDateTime(
                text, {.fraction = true, .offsetWithoutColon = true, .endOfDay = false});
            at && !at->isValid())
            std::abort();
        break;
    case 3:
        if (const auto at = rfc3339(text); at && !at->isValid())
            std::abort();
        break;
    case 4:
        (void)isEmail(text);
        (void)trimSpaces(text);
        break;
    default: {
        // Six characters at most, counted by code point: a digit outside the BMP is
        // two UTF-16 units.
        const QString code = numericCode(text);
        if (codePoints(code).size() > 6)
            std::abort();
        (void)codePoints(text);
        break;
    }
    }
    return 0;
}
