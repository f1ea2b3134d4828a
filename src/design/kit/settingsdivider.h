#pragma once
// The hairline between two rows of a card, starting under the row texts.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

class SettingsDivider final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsRowsLook m_look;
};
