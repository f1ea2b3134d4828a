/*
 * Answers every question about a style from one constant table. Lookups by style index the table
 * directly, while lookups by stored text scan it for an exact match. A missing or unknown text
 * resolves to classic, so readers always get a style to draw.
 */
#include "switchstyle.h"

#include <array>

namespace {
struct Entry
{
    SwitchStyle style;
    const char* raw;
    const char* title;
    const char* description;
};

// Rows must stay in the enum's order, because entry() uses the enumerator's value as the index:
// vault is 5 and finds the sixth row. A raw text changed here no longer matches what was stored.
const std::array<Entry, 7> entries{{
    {SwitchStyle::classic, "classic", "Классика", "Свитч с ручкой, как в окне QUIB"},
    {SwitchStyle::hoodie, "hoodie", "Капюшон", "Натягивает капюшон — вас не видно"},
    {SwitchStyle::breaker, "breaker", "Рубильник", "Рычаг вверх — защита включена"},
    {SwitchStyle::toggle, "toggle", "Тумблер с крышкой", "Сначала поднять крышку, потом щёлкнуть"},
    {SwitchStyle::ignition, "ignition", "Кнопка зажигания", "Как Start/Stop в машине"},
    {SwitchStyle::vault, "vault", "Сейфовый замок", "Диск прокручивается и запирает трафик"},
    {SwitchStyle::slider, "slider", "Сдвиньте, чтобы защитить", "Проведите ручку до конца"},
}};

const Entry& entry(SwitchStyle style)
{
    return entries[std::size_t(style)];
}
} // namespace

namespace SwitchStyles {
QList<SwitchStyle> allCases()
{
    QList<SwitchStyle> all;
    for (const Entry& e : entries)
        all.append(e.style);
    return all;
}

QString rawValue(SwitchStyle style)
{
    return QString::fromUtf8(entry(style).raw);
}

std::optional<SwitchStyle> fromRawValue(const QString& text)
{
    for (const Entry& e : entries)
        if (text == QLatin1String(e.raw))
            return e.style;
    return std::nullopt;
}

SwitchStyle resolve(const std::optional<QString>& stored)
{
    if (!stored)
        return SwitchStyle::classic;
    return fromRawValue(*stored).value_or(SwitchStyle::classic);
}

QString title(SwitchStyle style)
{
    return QString::fromUtf8(entry(style).title);
}

QString description(SwitchStyle style)
{
    return QString::fromUtf8(entry(style).description);
}
} // namespace SwitchStyles
