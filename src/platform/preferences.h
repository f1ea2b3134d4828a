#pragma once
// Every stored preference, declared once: its key, its type and what a reader gets when
// nothing (or a value of another type) is stored. Readers and writers go through these
// entries instead of spelling keys.

#include "platform/userdefaults.h"

#include <QString>
#include <QStringList>

#include <optional>

template <class T> struct Preference
{
    QString key;
    T fallback;

    // The stored value; none when the key is absent or holds another type.
    std::optional<T> stored(const UserDefaults& defaults = UserDefaults::standard()) const;
    T value(const UserDefaults& defaults = UserDefaults::standard()) const
    {
        return stored(defaults).value_or(fallback);
    }
    void set(const T& value, UserDefaults& defaults = UserDefaults::standard()) const
    {
        defaults.set(key, value);
    }
    void remove(UserDefaults& defaults = UserDefaults::standard()) const { defaults.remove(key); }
    // Stores the fallback, as a reset to defaults does.
    void reset(UserDefaults& defaults = UserDefaults::standard()) const { set(fallback, defaults); }
    // For UserDefaults::changed(key).
    bool is(const QString& changedKey) const { return changedKey == key; }
};

template <> inline std::optional<bool> Preference<bool>::stored(const UserDefaults& defaults) const
{
    return defaults.boolValue(key);
}
template <> inline std::optional<qint64> Preference<qint64>::stored(const UserDefaults& defaults) const
{
    return defaults.integer(key);
}
template <> inline std::optional<QString> Preference<QString>::stored(const UserDefaults& defaults) const
{
    return defaults.string(key);
}
template <>
inline std::optional<QStringList> Preference<QStringList>::stored(const UserDefaults& defaults) const
{
    return defaults.stringList(key);
}

namespace Prefs {
// The chosen server or country (a selection value); absent means automatic.
inline const Preference<QString> selected{QStringLiteral("selected"), QString()};
// The server the tunnel was last up on.
inline const Preference<QString> lastProfile{QStringLiteral("lastProfile"), QString()};
// The palette choice: "auto", "brand", "day", ... (see QuibPalette).
inline const Preference<QString> theme{QStringLiteral("theme"), QStringLiteral("brand")};
// Reduced graphics: 1 on, 0 off, -1 (or nothing) decided from the machine.
inline const Preference<qint64> liteGraphics{QStringLiteral("liteGraphics"), -1};
// The power control's look, by its text (see SwitchStyles); classic when unknown.
inline const Preference<QString> switchStyle{QStringLiteral("switchStyle"), QStringLiteral("classic")};
// The game overlay while a game plays; on unless stored off (false, or the number 0).
inline const Preference<bool> gameOverlay{QStringLiteral("gameOverlay"), true};
// The settings screen's advanced sections are open.
inline const Preference<bool> advanced{QStringLiteral("advanced"), false};
// Ids of the notices already announced, and of the important notices already shown.
inline const Preference<QStringList> noticesShown{QStringLiteral("noticesShown"), QStringList()};
inline const Preference<QStringList> noticePopupShown{QStringLiteral("noticePopupShown"), QStringList()};
} // namespace Prefs
