#pragma once
// Dates the service sends: "2024-05-01T10:00:00Z" or with a "+03:00" offset.

#include <QDateTime>
#include <QString>

#include <optional>

// What a reader accepts beyond date, "T", time to the second and a zone ("Z" or "+hh:mm").
struct InternetDateForm
{
    // "10:00:00.5": a fraction of a second, read to the millisecond.
    bool fraction = false;
    // "+0300" as well as "+03:00".
    bool offsetWithoutColon = false;
    // "24:00:00" as the next day's midnight.
    bool endOfDay = true;
};

// Qt's ISO reader alone would also take zone-less local times, missing seconds and
// more, so the shape is checked first; digits are ASCII only.
std::optional<QDateTime> parseInternetDateTime(const QString& text, InternetDateForm form = {});
