#pragma once
// An option row: title, optional subtitle and, while selected, a check mark that grows
// in from nothing and fades. Clicking calls `pick`; the row then shows whatever the
// caller's `selected` getter gives. To a reader each row is a radio button, checked (and
// selected) while it is the current option.

#include "design/controls/quibplainbutton.h"
#include "design/kit/settingslive.h"
#include "design/kit/settingsrowslook.h"
#include "design/motion/quibanimatedvalue.h"

#include <functional>
#include <optional>

class SettingsChoice final : public QuibPlainButton, public SettingsLive
{
    Q_OBJECT
public:
    SettingsChoice(const QString& title, const std::optional<QString>& subtitle,
                   std::function<bool()> selected, std::function<void()> pick, QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    // How present the check mark is now (0 gone, 1 fully in).
    double checkPresence() const { return m_check.value(); }
    // Off: the check mark comes and goes at once with the choice, for a row whose choice
    // moves other things at once (a note, a section) that the mark must not lag behind.
    void setCheckMoves(bool moves) { m_checkMoves = moves; }
    void refresh() override;

Q_SIGNALS:
    void selectionFeedback();

private:
    void onClicked();

    SettingsRowsLook m_look;
    std::function<bool()> m_selectedGetter;
    std::function<void()> m_pick;
    bool m_selected;
    QuibAnimatedValue m_check;
    bool m_checkMoves = true;
    QWidget* m_mark;
};
