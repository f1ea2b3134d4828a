#pragma once
// A warning line under a form: the triangle symbol and the text in orange. Without a
// text it is hidden and takes no space. Its context menu copies the text.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

#include <optional>

class QLabel;

class SettingsError final : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsError(const std::optional<QString>& text, QWidget* parent = nullptr);
    void setText(const std::optional<QString>& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsRowsLook m_look;
    QLabel* m_label;
};
