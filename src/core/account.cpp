#include "account.h"

std::optional<QString> deviceTypeLabel(const QString& type)
{
    const QString t = type.toLower();
    if (t == u"android")
        return QStringLiteral("Android");
    if (t == u"android_tv" || t == u"android-tv" || t == u"androidtv" || t == u"tv")
        return QStringLiteral("Android TV");
    if (t == u"ios")
        return QStringLiteral("iPhone");
    if (t == u"macos")
        return QStringLiteral("Mac");
    if (t == u"windows")
        return QStringLiteral("Windows");
    if (t == u"linux")
        return QStringLiteral("Linux");
    if (t.isEmpty())
        return std::nullopt;
    return type;
}
