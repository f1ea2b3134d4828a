#pragma once
// The common row body: lit icon plate, title over subtitle, a flexible space and an
// optional chevron.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

class SettingsIcon;
class SettingsTexts;

class SettingsRowLabel final : public QWidget
{
    Q_OBJECT
public:
    SettingsRowLabel(const QString& title, const QString& subtitle, const QString& icon, bool chevron,
                     QWidget* parent = nullptr);
    SettingsIcon* icon() const { return m_icon; }
    SettingsTexts* texts() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsRowsLook m_look;
    SettingsIcon* m_icon;
    SettingsTexts* m_texts;
    bool m_chevron;
};
