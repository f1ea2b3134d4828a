/*
 * Words the distance between two moments through ICU's relative formatter. The signed seconds are
 * cut to whole units of the largest step that fits, and the sign tells ICU past from future. An
 * ICU failure gives an empty string.
 */
#include "noticedate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

struct Step
{
    qint64 seconds;
    URelativeDateTimeUnit unit;
};

// Largest first; months and years counted as 30 and 365 days.
constexpr std::array<Step, 7> steps{{
    {365 * 86400, UDAT_REL_UNIT_YEAR},
    {30 * 86400, UDAT_REL_UNIT_MONTH},
    {7 * 86400, UDAT_REL_UNIT_WEEK},
    {86400, UDAT_REL_UNIT_DAY},
    {3600, UDAT_REL_UNIT_HOUR},
    {60, UDAT_REL_UNIT_MINUTE},
    {1, UDAT_REL_UNIT_SECOND},
}};

} // namespace

QString noticeRelativeDate(const QDateTime& at, const QDateTime& now, bool english)
{
    // Negative when `at` is in the past, so ICU says "ago"; positive when it is ahead.
    const qint64 delta = now.secsTo(at);
    const qint64 size = std::abs(delta);
    // Equal times fit no step, so seconds are the fallback.
    Step step = steps.back();
    for (const Step& s : steps) {
        if (size >= s.seconds) {
            step = s;
            break;
        }
    }
    // 90 minutes ago is -5400 s: the hour step gives -5400 / 3600 = -1.
    const double amount = double(delta / step.seconds); // whole units, towards zero
    // Making a formatter loads the locale's data: one per language and thread is kept.
    thread_local std::array<std::unique_ptr<icu::RelativeDateTimeFormatter>, 2> formatters;
    std::unique_ptr<icu::RelativeDateTimeFormatter>& formatter = formatters[english ? 1 : 0];
    UErrorCode status = U_ZERO_ERROR;
    if (!formatter) {
        const icu::Locale locale(english ? "en_US" : "ru_RU");
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, UDAT_STYLE_LONG,
                                                                     UDISPCTX_CAPITALIZATION_NONE, status);
        // The slot stays empty on failure, so the next call tries again.
        if (U_FAILURE(status))
            return QString();
        formatter = std::move(made);
    }
    icu::UnicodeString out;
    formatter->format(amount, step.unit, out, status);
    if (U_FAILURE(status))
        return QString();
    // The length is passed because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}
