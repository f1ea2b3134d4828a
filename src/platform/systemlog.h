#pragma once
// The client's one way into the system log (syslog).

#include <QString>

#include <functional>

namespace SystemLog {
// The longest line written, in UTF-16 units; a longer one is cut and ends in "…".
inline constexpr qsizetype maxLine = 1000;

// Writes one line. Text from outside may be part of it: control characters (line breaks
// and escape codes among them) and direction overrides become spaces, and the length is
// capped, so one write is always one plain log line.
void write(const QString& line);
// What write() makes of a line.
QString clean(const QString& line);
// The text handed to syslog for a cleaned line: syslog names the program (`ident`) before
// it, so a line that starts with that name and ": " loses them instead of reading twice.
QString logged(const QString& line, const QString& ident);
// Tests watch what reaches the log (after the program's name comes off); pass an empty function to stop.
void setObserver(std::function<void(const QString&)> observer);
} // namespace SystemLog
