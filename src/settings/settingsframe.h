#pragma once
// The frame of a screen pushed from the settings: its title over a vertical scroll area
// whose content is one column of glass blocks, leading-aligned, 20 pt apart, with the
// default margins and 60 pt more below. The backdrop shows through.

#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class QuibTextLabel;

struct SettingsFrameLook
{
    int pad = 16, bottomExtra = 60, spacing = 20;
};

class SettingsFrame final : public QWidget
{
    Q_OBJECT
public:
    // The title is a display key.
    explicit SettingsFrame(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QVBoxLayout* column() const { return m_column; }
    QScrollArea* scroll() const { return m_scroll; }

private:
    SettingsFrameLook m_look;
    QuibTextLabel* m_title;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
};
