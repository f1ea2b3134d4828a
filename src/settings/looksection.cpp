/*
 * Builds the three rows of one card and keeps them in step with values that can change elsewhere.
 * Rows are given functions rather than values: one function reads the present state, another
 * writes the preference. A write is not followed by a direct update of the row; the change comes
 * back as a signal from the preferences, the graphics flag or the desktop probes, and follow()
 * then refreshes the rows under this widget.
 */
#include "looksection.h"

#include "design/kit/settingspicker.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/litechoice.h"
#include "design/motion/litegraphics.h"
#include "platform/desktopprobes.h"
#include "platform/preferences.h"
#include "settings/dividedrows.h"
#include "settings/livelink.h"
#include "settings/liverow.h"
#include "switches/switchstyle.h"

#include <QVBoxLayout>

namespace ThemeChoice {
const QList<QuibChoiceOption>& options()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QList<QuibChoiceOption> list{
        {QStringLiteral("brand"), QStringLiteral("Фирменная")},
        {QStringLiteral("auto"), QStringLiteral("Авто")},
        {QStringLiteral("day"), QStringLiteral("День")},
        {QStringLiteral("night"), QStringLiteral("Ночь")},
    };
    return list;
}
} // namespace ThemeChoice

namespace LookTexts {
QString styleTitle(const QString& stored)
{
    // Resolving comes first, so the title is looked up for a style that resolve() settled on, not
    // for the raw stored text.
    return SwitchStyles::title(SwitchStyles::resolve(stored));
}

// A negative choice stands for automatic mode; the toggle stores 0 or 1. With -1 and a system
// state that resolves to true the automatic text is given; with 1 the flag is on as well, but the
// manual text stays.
QString liteSubtitle(qint64 choice, bool reduceMotion, const DesktopProbes& desktop)
{
    // Automatic mode that the system's state turned on says so; a choice of the user's does not.
    if (choice < 0 && LiteChoice::resolve(choice, reduceMotion, desktop))
        return liteAutomatic;
    return liteManual;
}
} // namespace LookTexts

LookSection::LookSection(std::function<QWidget*()> gallery, QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);

    m_parts.theme = SettingsRows::picker(
        QStringLiteral("Тема"), QStringLiteral("circle.lefthalf.filled"), [] { return Prefs::theme.value(); },
        ThemeChoice::options(), [](QString key) { Prefs::theme.set(key); });
    m_parts.theme->setObjectName(QStringLiteral("theme"));

    // The function is copied into the row, which outlives this constructor. Calling an empty
    // std::function would throw, so a missing gallery gives a null widget instead.
    m_parts.style = new LiveLink(
        QStringLiteral("Выключатель"), [] { return LookTexts::styleTitle(Prefs::switchStyle.value()); },
        QStringLiteral("power"), [gallery]() -> QWidget* { return gallery ? gallery() : nullptr; });
    m_parts.style->setObjectName(QStringLiteral("switchStyle"));

    // The switch shows the flag in force; the subtitle says whether the system chose it.
    const auto subtitle = [] {
        const DesktopProbes& desktop = DesktopProbes::shared();
        return LookTexts::liteSubtitle(Prefs::liteGraphics.value(), desktop.reduceMotion(), desktop);
    };
    // The subtitle function is used twice: by LiveRow to see that the text has changed, and in the
    // builder for the text of the new row.
    m_parts.lite = new LiveRow(subtitle, [subtitle]() -> QWidget* {
        return SettingsRows::toggle(
            QStringLiteral("Упростить анимацию"), subtitle(), QStringLiteral("hare.fill"),
            [] { return LiteGraphics::shared().value(); },
            [](bool on) { Prefs::liteGraphics.set(on ? 1 : 0); });
    });
    m_parts.lite->setObjectName(QStringLiteral("lite"));

    box->addWidget(SettingsRows::section(QStringLiteral("Вид"), QStringLiteral("paintbrush.fill"),
                                         std::nullopt,
                                         dividedRows({m_parts.theme, m_parts.style, m_parts.lite})));

    // One signal serves the whole store of preferences, so keys that no row here shows are passed
    // over.
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::theme.is(key) || Prefs::switchStyle.is(key) || Prefs::liteGraphics.is(key))
            follow();
    });
    // The flag and its subtitle can change while the stored choice stays the same, as in automatic
    // mode, so the preference signal above is not enough.
    connect(&LiteGraphics::shared(), &LiteGraphics::changed, this, &LookSection::follow);
    DesktopProbes& desktop = DesktopProbes::shared();
    connect(&desktop, &DesktopProbes::reduceMotionChanged, this, &LookSection::follow);
    connect(&desktop, &DesktopProbes::lowPowerModeChanged, this, &LookSection::follow);
}

SettingsToggle* LookSection::liteRow() const
{
    // Null if the row now built is not a toggle.
    return qobject_cast<SettingsToggle*>(m_parts.lite->row());
}

void LookSection::follow()
{
    SettingsRows::refresh(this);
}
