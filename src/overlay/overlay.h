#pragma once
// The panel controller: builds the panel in its corner (hidden), shows a status answer
// on it, and keeps it in the corner when the screens change.

#include "overlaylook.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QScreen;

namespace overlay {

class OverlayPanel;
class PingLabel;

class Overlay final : public QObject
{
    Q_OBJECT
public:
    explicit Overlay(const QString& markPath, const OverlayLook& look = {}, QObject* parent = nullptr);
    ~Overlay() override;

    // Shows the ping of a running game, or hides the panel for anything else.
    void show(const std::optional<QJsonObject>& reply);
    void hide();
    // Moves the panel to the top-right corner of the primary screen's available area.
    void place();

    OverlayPanel* panel() const { return m_panel.get(); }
    PingLabel* label() const { return m_label; }

private:
    void watchScreen(QScreen* screen);

    OverlayLook m_look;
    std::unique_ptr<OverlayPanel> m_panel;
    PingLabel* m_label;
};

} // namespace overlay
