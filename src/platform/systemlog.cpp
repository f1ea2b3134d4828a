#include "systemlog.h"

#include <syslog.h>

namespace {
std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> o;
    return o;
}
} // namespace

void SystemLog::write(const QString& line)
{
    const QByteArray utf8 = line.toUtf8();
    syslog(LOG_USER | LOG_ERR, "%s", utf8.constData());
    if (observer())
        observer()(line);
}

void SystemLog::setObserver(std::function<void(const QString&)> o)
{
    observer() = std::move(o);
}
