#pragma once
// A row with a choice picker at its end: lit icon, title, and a QuibChoice over the
// same title and options. It shows the key its caller's getter gives.

#include "design/kit/quibchoice.h"
#include "design/kit/settingslive.h"
#include "design/kit/settingsrowslook.h"

#include <QWidget>

class QuibTextLabel;

class SettingsPicker final : public QWidget, public SettingsLive
{
    Q_OBJECT
public:
    SettingsPicker(const QString& title, const QString& icon, std::function<QString()> value,
                   const QList<QuibChoiceOption>& options, std::function<void(QString)> set,
                   QWidget* parent = nullptr);
    QuibChoice* choice() const { return m_choice; }
    QuibTextLabel* title() const { return m_title; }
    void refresh() override;

private:
    SettingsRowsLook m_look;
    QuibTextLabel* m_title;
    std::function<QString()> m_value;
    QuibChoice* m_choice;
};
