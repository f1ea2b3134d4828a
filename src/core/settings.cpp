/*
 * Maps the JSON keys of the settings and policy records to their members, and turns the keys of
 * user-changed settings into display labels. The labels come from a fixed table inside
 * userSetLabels, so a new key shows up to the user only once it has a row there.
 */
#include "settings.h"

#include "core/jsoncodec.h"

#include <utility>

template <> struct JsonFields<TunnelSettings>
{
    using T = TunnelSettings;
    // These entries use json::defaulted where the other two records use json::field. The values a
    // fresh record starts with are the member initializers in the header, such as "auto" for
    // ipMode.
    static constexpr auto fields = std::make_tuple(
        json::defaulted("dns", &T::dns), json::defaulted("dnsCustom", &T::dnsCustom),
        json::defaulted("dnsBlock", &T::dnsBlock), json::defaulted("awgPort", &T::awgPort),
        json::defaulted("method", &T::method), json::defaulted("pq", &T::pq),
        json::defaulted("multihop", &T::multihop), json::defaulted("multihopEntry", &T::multihopEntry),
        json::defaulted("ipMode", &T::ipMode), json::defaulted("mux", &T::mux),
        json::defaulted("dpi", &T::dpi), json::defaulted("fragPackets", &T::fragPackets),
        json::defaulted("fragLength", &T::fragLength), json::defaulted("fragInterval", &T::fragInterval),
        json::defaulted("noise", &T::noise), json::defaulted("gameMode", &T::gameMode));
};

template <> struct JsonFields<Settings>
{
    using S = Settings;
    // tunnel is itself a record, with its own table above.
    static constexpr auto fields = std::make_tuple(
        json::field("autoConnect", &S::autoConnect), json::field("killSwitch", &S::killSwitch),
        json::field("lanAllowed", &S::lanAllowed), json::field("tunnel", &S::tunnel));
};

template <> struct JsonFields<PolicyInfo>
{
    static constexpr auto fields = std::make_tuple(json::field("version", &PolicyInfo::version),
                                                   json::field("userSet", &PolicyInfo::userSet));
};

JSON_RECORD_CODEC(TunnelSettings)
JSON_RECORD_CODEC(Settings)
JSON_RECORD_CODEC(PolicyInfo)

QStringList PolicyInfo::userSetLabels() const
{
    // Keys are matched whole. Labels are held as UTF-8 bytes, hence the fromUtf8 below.
    static const std::pair<const char*, const char*> labels[] = {
        {"tunnel.dns", "DNS в туннеле"},
        {"tunnel.ipMode", "Протокол IP"},
        {"tunnel.mux", "Мультиплекс"},
        {"tunnel.dpi", "Фрагментация"},
        {"tunnel.awgPort", "Порт AmneziaWG"},
        {"autoConnect", "Подключаться при запуске"},
        {"lanAllowed", "Доступ к локальной сети"},
        {"split.enabled", "Сайты мимо туннеля: включены или нет"},
        {"split.russiaDirect", "Российские сайты напрямую"},
        {"apps", "Приложения мимо туннеля из списка QUIB"},
    };
    QStringList out;
    // A missing userSet gives the same empty result as an empty one.
    for (const QString& key : userSet.value_or(QStringList())) {
        for (const auto& [k, label] : labels) {
            if (key == QLatin1String(k)) {
                const QString text = QString::fromUtf8(label);
                // The result follows the order of userSet, not of the table: "apps", "tunnel.mux",
                // "x", "apps" gives the label of apps, then that of tunnel.mux. Comparing labels
                // instead of keys would also merge two keys that shared one label.
                if (!out.contains(text))
                    out.append(text);
                // Each key has one row, so the first match ends the search.
                break;
            }
        }
    }
    return out;
}
