#include "menubarlabel.h"

#include "design/controls/quibglyph.h"
#include "model/appmodel.h"
#include "platform/trayicon.h"

#include <QPainter>
#include <QPixmap>

double MenuBarLabel::opacity(VpnStatus vpn)
{
    return vpn == VpnStatus::connected ? 1.0 : MenuBarLabelLook().dimmed;
}

QIcon MenuBarLabel::icon(VpnStatus vpn)
{
    const MenuBarLabelLook look;
    QPixmap pixmap(look.size, look.size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity(vpn));
    QuibGlyph(QStringLiteral("shield.lefthalf.filled"), look.glyph).paint(p, QRectF(pixmap.rect()), Qt::white);
    p.end();
    return QIcon(pixmap);
}

MenuBarLabel::MenuBarLabel(AppModel& model, TrayIcon& tray, QObject* parent)
    : QObject(parent), m_model(model), m_tray(tray)
{
    connect(&m_model, &AppModel::vpnChanged, this, &MenuBarLabel::refresh);
    refresh();
    // Starting twice is harmless: only the first call of the run does the work.
    m_model.start();
}

void MenuBarLabel::refresh()
{
    m_tray.setIcon(icon(m_model.vpn()));
}
