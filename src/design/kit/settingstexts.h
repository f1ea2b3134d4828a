#pragma once
// The texts of a row: the title over an optional subtitle (caption, hint colour),
// both wrapping at the leading edge. An empty subtitle takes no line.

#include <QWidget>

#include <optional>

class QuibTextLabel;

class SettingsTexts final : public QWidget
{
    Q_OBJECT
public:
    SettingsTexts(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);
    QuibTextLabel* title() const { return m_title; }
    QuibTextLabel* subtitle() const { return m_subtitle; }
    // The subtitle as shown, or empty.
    QString subtitleText() const;

private:
    QuibTextLabel* m_title;
    QuibTextLabel* m_subtitle = nullptr;
};
