#include "settings.h"

#include <utility>

QStringList PolicyInfo::userSetLabels() const
{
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
    for (const QString& key : userSet.value_or(QStringList())) {
        for (const auto& [k, label] : labels) {
            if (key == QLatin1String(k)) {
                const QString text = QString::fromUtf8(label);
                if (!out.contains(text))
                    out.append(text);
                break;
            }
        }
    }
    return out;
}
