#pragma once
// The client's one way into the system log (syslog).

#include <QString>

#include <functional>

namespace SystemLog {
void write(const QString& line);
// Tests watch what reaches the log; pass an empty function to stop.
void setObserver(std::function<void(const QString&)> observer);
} // namespace SystemLog
