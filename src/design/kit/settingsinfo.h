#pragma once
// An information row: lit icon, title, and the value on one line in the hint colour,
// shortened in the middle when it does not fit.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

class SettingsInfo final : public QWidget
{
    Q_OBJECT
public:
    SettingsInfo(const QString& title, const QString& value, const QString& icon, QWidget* parent = nullptr);
    void setValue(const QString& value);
    const QString& value() const { return m_value; }
    // The value as it fits in the row now.
    QString shownValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect valueRect() const;

    SettingsRowsLook m_look;
    QString m_value;
    QWidget* m_title;
};
