/*
 * Shows a setting as an icon, texts and a switch, with m_shown as the value last read from the
 * getter. A flip request runs the setter and then asks SettingsRows to refresh the window;
 * refresh() reads the getter and moves the switch and the icon only if the value differs from
 * m_shown. The click itself does not move the switch, so a refused change leaves it where it was.
 */
#include "settingstoggle.h"

#include "platform/accessibility.h"

#include "platform/haptics.h"

#include "design/controls/quibtextlabel.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"

#include <QHBoxLayout>
#include <QPointer>

// The getter must be callable, since it runs here to fill m_shown; that works because m_value is
// declared, and so initialised, before m_shown. The setter may be empty.
SettingsToggle::SettingsToggle(const QString& title, const QString& subtitle, const QString& icon,
                               std::function<bool()> value, std::function<void(bool)> set, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_set(std::move(set)), m_shown(m_value())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_look.side, m_look.togglePadY, m_look.side, m_look.togglePadY);
    row->setSpacing(m_look.gap);
    m_icon = new SettingsIcon(icon, m_shown);
    m_texts = new SettingsTexts(title, subtitle);
    m_switch = new SettingsSwitch(m_shown);
    // The switch is the one element of the row: named by the title, the subtitle as
    // its description; the texts beside it are not read a second time.
    Accessibility::Description a11y;
    a11y.role = QAccessible::CheckBox;
    a11y.name = [this] { return m_texts->title()->text(); };
    a11y.description = [this] { return m_texts->subtitleText(); };
    a11y.checked = [this] { return m_shown; };
    Accessibility::describe(m_switch, a11y);
    Accessibility::hide(m_texts);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &SettingsSwitch::flipRequested, this, &SettingsToggle::flip);
}

void SettingsToggle::flip(bool wanted)
{
    // The guard turns null if the setter deletes this row; window() would otherwise be called on a
    // dead object.
    QPointer<SettingsToggle> self(this);
    if (m_set)
        m_set(wanted);
    // The setter may have rebuilt the screen.
    if (self)
        SettingsRows::refresh(window());
}

void SettingsToggle::refresh()
{
    const bool now = m_value();
    // An unchanged value stops here, so repeated refreshes give no haptic and no signal.
    if (now == m_shown)
        return;
    m_shown = now;
    m_switch->setOn(now);
    m_icon->setLit(now);
    Haptics::shared().request(Haptics::Kind::selection);
    Q_EMIT selectionFeedback();
}
