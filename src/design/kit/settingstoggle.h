#pragma once
// A switch row. It shows the value its caller's getter gives: a flip calls the setter
// with the wanted value and then reads the getter again, so a change the caller does
// not apply springs back. refresh() re-reads after outside changes.

#include "design/kit/settingslive.h"
#include "design/kit/settingsrowslook.h"

#include <QWidget>

#include <functional>

class SettingsIcon;
class SettingsSwitch;
class SettingsTexts;

class SettingsToggle final : public QWidget, public SettingsLive
{
    Q_OBJECT
public:
    SettingsToggle(const QString& title, const QString& subtitle, const QString& icon,
                   std::function<bool()> value, std::function<void(bool)> set, QWidget* parent = nullptr);

    bool shown() const { return m_shown; }
    SettingsSwitch* control() const { return m_switch; }
    SettingsIcon* icon() const { return m_icon; }
    SettingsTexts* texts() const { return m_texts; }
    void refresh() override;

Q_SIGNALS:
    // The selection feedback: once for each change of the shown value.
    void selectionFeedback();

private:
    void flip(bool wanted);

    SettingsRowsLook m_look;
    std::function<bool()> m_value;
    std::function<void(bool)> m_set;
    bool m_shown;
    SettingsIcon* m_icon;
    SettingsTexts* m_texts;
    SettingsSwitch* m_switch;
};
