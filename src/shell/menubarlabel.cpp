#include "menubarlabel.h"

#include "design/controls/quibglyph.h"
#include "model/appmodel.h"
#include "platform/trayicon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>

double MenuBarLabel::opacity(VpnStatus vpn)
{
    return vpn == VpnStatus::connected ? 1.0 : MenuBarLabelLook().dimmed;
}

namespace {
// The mark at full strength, rim under the white shield; the same for every state, so it
// is drawn once a run.
const QImage& mark()
{
    static const QImage image = [] {
        const MenuBarLabelLook look;
        QImage mark(look.size, look.size, QImage::Format_ARGB32_Premultiplied);
        mark.fill(Qt::transparent);
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        const QuibGlyph shield(QStringLiteral("shield.lefthalf.filled"), look.glyph);
        const QRectF box(mark.rect());
        constexpr int steps = 16;
        for (int i = 0; i < steps; ++i) {
            const double angle = 2 * M_PI * i / steps;
            shield.paint(p, box.translated(look.rimWidth * std::cos(angle), look.rimWidth * std::sin(angle)),
                         look.rim);
        }
        shield.paint(p, box, Qt::white);
        p.end();
        return mark;
    }();
    return image;
}
} // namespace

QIcon MenuBarLabel::icon(VpnStatus vpn)
{
    const MenuBarLabelLook look;
    // Dimmed as a whole, so the rim never shows through the shield.
    QPixmap pixmap(look.size, look.size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setOpacity(opacity(vpn));
    p.drawImage(0, 0, mark());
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
    // Most changes of state leave the picture as it is (dimmed to dimmed).
    const double shown = opacity(m_model.vpn());
    if (shown == m_shownOpacity)
        return;
    m_shownOpacity = shown;
    m_tray.setIcon(icon(m_model.vpn()));
}
