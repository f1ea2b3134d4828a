#pragma once
// The tray icon's picture: the shield, full while the tunnel is connected and dimmed in
// every other state. Creating the label also starts the model, so the client polls
// even when no window is ever opened.

#include "model/vpnstatus.h"

#include <QColor>
#include <QIcon>
#include <QObject>

class AppModel;
class TrayIcon;

struct MenuBarLabelLook
{
    double dimmed = 0.45;
    int size = 64;
    double glyph = 52;
    // A white shield alone vanishes on a light panel: a dark rim round it keeps it
    // readable on light and dark panels alike.
    QColor rim = QColor(18, 22, 26);
    double rimWidth = 3.5;
};

class MenuBarLabel final : public QObject
{
    Q_OBJECT
public:
    static double opacity(VpnStatus vpn);
    // Drawn only when first shown.
    static QIcon icon(VpnStatus vpn);
    // Pictures drawn in this run.
    static int iconsDrawn();

    MenuBarLabel(AppModel& model, TrayIcon& tray, QObject* parent = nullptr);

private:
    void refresh();

    AppModel& m_model;
    TrayIcon& m_tray;
    double m_shownOpacity = -1;
};
