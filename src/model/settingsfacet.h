#pragma once
// The service's settings as the screens change them: one edit of the record, and the text
// shown while the record has not loaded yet.

#include "core/settings.h"

#include <QString>

#include <functional>

struct SettingsFacet
{
    // A change edits a settings record in place: one field, or one bit of dnsBlock.
    using SettingsChange = std::function<void(Settings&)>;

    static inline const QString settingsLoadingText =
        QStringLiteral("Настройки ещё загружаются — попробуйте через секунду");
};
