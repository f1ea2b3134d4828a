#pragma once
// The connection doctor's records and its two small rules: the result line of a repair
// and whether a refused repair was refused because the state changed meanwhile.

#include "core/jsonrecord.h"

#include <QList>
#include <QString>

#include <optional>

struct DoctorFinding
{
    QString name;
    bool ok = false;
    std::optional<QString> detail;
    std::optional<QString> fix;
    std::optional<QString> action;
    bool operator==(const DoctorFinding&) const = default;

    // A failed check for which the service names a repair.
    bool repairable() const { return !ok && action && !action->isEmpty(); }
};

struct DoctorReport
{
    std::optional<QList<DoctorFinding>> findings;
    std::optional<QString> summary;
    std::optional<QString> problem;
    std::optional<qint64> epoch;
    bool operator==(const DoctorReport&) const = default;
};

struct DoctorFixResult
{
    std::optional<bool> fixed;
    std::optional<QString> error;
    std::optional<DoctorReport> report;
};

struct DoctorFixBody
{
    QString action;
    qint64 epoch = 0;
};

// Read and written by the codec in doctorrecords.cpp.
JSON_RECORD(DoctorFinding);
JSON_RECORD(DoctorReport);
JSON_RECORD(DoctorFixResult);
JSON_RECORD(DoctorFixBody);

namespace Doctor {

inline const QString fixedWord = QStringLiteral("исправлено");
inline const QString notFixedWord = QStringLiteral("не помогло");

struct Note
{
    QString text;
    bool ok = false;
};
// The result line of a repair of the finding named `name`.
Note fixNote(const QString& name, const DoctorFixResult& result);

// A refusal because the state changed: the text holds "409" or, in any case, "изменил".
bool isConflict(const QString& text);

} // namespace Doctor
