#pragma once
// A navigation row whose subtitle follows the model: refresh() reads the subtitle again
// and rebuilds the row when it changed. Following it pushes a fresh screen.

#include "design/kit/settingslive.h"

#include <QWidget>

#include <functional>

class QuibPlainButton;

class LiveLink final : public QWidget, public SettingsLive
{
    Q_OBJECT
public:
    LiveLink(QString title, std::function<QString()> subtitle, QString icon, std::function<QWidget*()> to,
             QWidget* parent = nullptr);

    // The subtitle as shown (a display key or an already looked-up text).
    const QString& subtitle() const { return m_shown; }
    QuibPlainButton* button() const { return m_button; }
    void refresh() override;

private:
    void build();

    QString m_title;
    std::function<QString()> m_subtitle;
    QString m_icon;
    std::function<QWidget*()> m_to;
    QString m_shown;
    QuibPlainButton* m_button = nullptr;
};
