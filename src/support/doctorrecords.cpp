/*
 * Ties the doctor records' members to their JSON keys and words a repair's outcome for display.
 * The field tables stand before the codec macros because a template specialization must be
 * declared before code that uses it. The functions in Doctor work on their arguments alone and
 * keep no state.
 */
#include "doctorrecords.h"

#include "core/jsoncodec.h"

template <> struct JsonFields<DoctorFinding>
{
    using F = DoctorFinding;
    static constexpr auto fields = std::make_tuple(
        json::field("name", &F::name), json::field("ok", &F::ok), json::field("detail", &F::detail),
        json::field("fix", &F::fix), json::field("action", &F::action));
};

template <> struct JsonFields<DoctorReport>
{
    using R = DoctorReport;
    static constexpr auto fields =
        std::make_tuple(json::field("findings", &R::findings), json::field("summary", &R::summary),
                        json::field("problem", &R::problem), json::field("epoch", &R::epoch));
};

template <> struct JsonFields<DoctorFixResult>
{
    using R = DoctorFixResult;
    static constexpr auto fields = std::make_tuple(
        json::field("fixed", &R::fixed), json::field("error", &R::error), json::field("report", &R::report));
};

template <> struct JsonFields<DoctorFixBody>
{
    static constexpr auto fields = std::make_tuple(json::field("action", &DoctorFixBody::action),
                                                   json::field("epoch", &DoctorFixBody::epoch));
};

JSON_RECORD_CODEC(DoctorFinding)
JSON_RECORD_CODEC(DoctorReport)
JSON_RECORD_CODEC(DoctorFixResult)
JSON_RECORD_CODEC(DoctorFixBody)

namespace Doctor {

Note fixNote(const QString& name, const DoctorFixResult& result)
{
    // A non-empty error wins even when fixed is true: a finding "DNS" with the error "timeout"
    // reads "DNS: timeout" and is not ok.
    if (result.error && !result.error->isEmpty())
        return Note{name + QStringLiteral(": ") + *result.error, false};
    // A reply without the flag counts as not fixed.
    const bool ok = result.fixed.value_or(false);
    return Note{name + QStringLiteral(": ") + (ok ? fixedWord : notFixedWord), ok};
}

bool isConflict(const QString& text)
{
    return text.contains(QStringLiteral("409")) || text.toLower().contains(QStringLiteral("изменил"));
}

} // namespace Doctor
