/*
 * Places a choice control after an icon and title, and ties it to the caller's getter and setter.
 * A picked key goes to the setter, then the window is refreshed and the control is set from the
 * getter again, so a key the caller refuses does not stay shown.
 */
#include "settingspicker.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsrows.h"

#include <QHBoxLayout>
#include <QPointer>

SettingsPicker::SettingsPicker(const QString& title, const QString& icon, std::function<QString()> value,
                               const QList<QuibChoiceOption>& options, std::function<void(QString)> set,
                               QWidget* parent)
    : QWidget(parent), m_value(std::move(value))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_look.side, m_look.pickerPadY, m_look.side, m_look.pickerPadY);
    row->setSpacing(m_look.gap);
    row->addWidget(new SettingsIcon(icon, true), 0, Qt::AlignVCenter);
    m_title = new QuibTextLabel(L(title), QuibFont::body(), QuibTextLabel::textRole);
    m_title->setWordWrap(true);
    m_title->setLongWords(QuibTextLabel::LongWords::elided);
    // The picker carries the title as its name.
    Accessibility::hide(m_title);
    row->addWidget(m_title, 1);
    // The value parameter has already been moved from, so the first key is read through the
    // member; the getter must not be empty.
    m_choice = new QuibChoice(title, m_value(), options, [this, set](const QString& key) {
        // The setter may destroy this picker; window() is called only if it is still there.
        QPointer<SettingsPicker> self(this);
        if (set)
            set(key);
        if (self)
            SettingsRows::refresh(window());
    });
    row->addWidget(m_choice, 0, Qt::AlignVCenter);
}

void SettingsPicker::refresh()
{
    m_choice->setValue(m_value());
}
