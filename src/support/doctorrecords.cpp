#include "doctorrecords.h"

namespace Doctor {

Note fixNote(const QString& name, const DoctorFixResult& result)
{
    if (result.error && !result.error->isEmpty())
        return Note{name + QStringLiteral(": ") + *result.error, false};
    const bool ok = result.fixed.value_or(false);
    return Note{name + QStringLiteral(": ") + (ok ? fixedWord : notFixedWord), ok};
}

bool isConflict(const QString& text)
{
    return text.contains(QStringLiteral("409")) || text.toLower().contains(QStringLiteral("изменил"));
}

} // namespace Doctor
