/*
 * Creates the rows and sections of settings screens and carries the two actions that cross
 * widgets: refreshing values and requesting a new screen. Refreshing walks down from a root to the
 * rows that read caller values, while a push request climbs from the pressed widget through its
 * parents until one accepts. The factories return widgets without a parent, so the caller must
 * place them in a layout or give them an owner.
 */
#include "settingsrows.h"

#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/navstack.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "platform/accessibility.h"

#include <QCoreApplication>

namespace SettingsRows {

// Rows go in as listed and no dividers are inserted; the caller includes them in the content.
SettingsSection* section(const QString& title, const QString& icon, const std::optional<QString>& note,
                         const QList<QWidget*>& content)
{
    auto* s = new SettingsSection(title, icon, note);
    for (QWidget* row : content)
        s->addRow(row);
    return s;
}

SettingsRowLabel* rowLabel(const QString& title, const QString& subtitle, const QString& icon, bool chevron,
                           bool)
{
    return new SettingsRowLabel(title, subtitle, icon, chevron);
}

QuibPlainButton* link(const QString& title, const QString& subtitle, const QString& icon,
                      std::function<QWidget*()> to)
{
    auto* button = new QuibPlainButton;
    button->setContent(rowLabel(title, subtitle, icon, true));
    describeRow(button, title, subtitle);
    button->setAccessibleName(L(title));
    // The button is also the context object, so the connection ends with it. The builder is
    // captured by copy and stays available for later clicks.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, to] { push(button, to); });
    return button;
}

SettingsToggle* toggle(const QString& title, const QString& subtitle, const QString& icon,
                       std::function<bool()> value, std::function<void(bool)> set)
{
    return new SettingsToggle(title, subtitle, icon, std::move(value), std::move(set));
}

SettingsInfo* info(const QString& title, const QString& value, const QString& icon)
{
    return new SettingsInfo(title, value, icon);
}

SettingsIcon* icon(const QString& glyph, bool lit)
{
    return new SettingsIcon(glyph, lit);
}

SettingsChoice* choice(const QString& title, const std::optional<QString>& subtitle,
                       std::function<bool()> selected, std::function<void()> pick)
{
    return new SettingsChoice(title, subtitle, std::move(selected), std::move(pick));
}

SettingsPicker* picker(const QString& title, const QString& icon, std::function<QString()> value,
                       const QList<QuibChoiceOption>& options, std::function<void(QString)> set)
{
    return new SettingsPicker(title, icon, std::move(value), options, std::move(set));
}

SettingsError* errorText(const std::optional<QString>& text)
{
    return new SettingsError(text);
}

SettingsDivider* divider()
{
    return new SettingsDivider;
}

void describeRow(QAbstractButton* button, const QString& title, const QString& subtitle)
{
    Accessibility::Description a11y;
    a11y.role = QAccessible::Button;
    // Texts are looked up once, here; the getters return these copies, so later changes to the
    // label are not followed.
    const QString name = L(title);
    const QString description = subtitle.isEmpty() ? QString() : L(subtitle);
    a11y.name = [name] { return name; };
    a11y.description = [description] { return description; };
    a11y.combined = true;
    Accessibility::describe(button, a11y);
}

void refresh(QWidget* root)
{
    if (!root)
        return;
    // findChildren() returns descendants only, so the root is tried separately.
    if (auto* live = dynamic_cast<SettingsLive*>(root))
        live->refresh();
    // The search is recursive and includes hidden widgets. SettingsLive is not a QObject, so rows
    // are found by a dynamic_cast across from QWidget. The list holds plain pointers taken
    // beforehand: a getter called from here must not delete widgets under the root.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* live = dynamic_cast<SettingsLive*>(w))
            live->refresh();
}

bool push(QWidget* from, std::function<QWidget*()> build)
{
    // Starts at the parent, so the sender itself is never asked; a null sender gives false.
    for (QWidget* w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget()) {
        NavStack::PushEvent event(build, from);
        // Events start out accepted, so without this the first parent would seem to take the
        // request even if it ignored it. Each parent gets a fresh event, and the first to accept
        // ends the climb.
        event.setAccepted(false);
        QCoreApplication::sendEvent(w, &event);
        if (event.isAccepted())
            return true;
    }
    return false;
}

} // namespace SettingsRows
