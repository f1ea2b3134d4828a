#include "menubarlabel.h"

#include "design/controls/quibglyph.h"
#include "model/appmodel.h"
#include "platform/trayicon.h"

#include <QIconEngine>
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

int drawn = 0;

QIcon drawnIcon(VpnStatus vpn)
{
    ++drawn;
    const MenuBarLabelLook look;
    // Dimmed as a whole, so the rim never shows through the shield.
    QPixmap pixmap(look.size, look.size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setOpacity(MenuBarLabel::opacity(vpn));
    p.drawImage(0, 0, mark());
    p.end();
    return QIcon(pixmap);
}

// The picture is drawn when something first shows it: where no tray host is there,
// nothing ever asks, and the launch draws no icon for nobody.
class DeferredIcon final : public QIconEngine
{
public:
    explicit DeferredIcon(VpnStatus vpn) : m_vpn(vpn) {}
    QIconEngine* clone() const override { return new DeferredIcon(*this); }
    QString key() const override { return QStringLiteral("QUIBTrayMark"); }
    bool isNull() override { return false; }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

private:
    const QIcon& icon()
    {
        if (m_icon.isNull())
            m_icon = drawnIcon(m_vpn);
        return m_icon;
    }

    VpnStatus m_vpn;
    QIcon m_icon;
};
} // namespace

int MenuBarLabel::iconsDrawn()
{
    return drawn;
}

QIcon MenuBarLabel::icon(VpnStatus vpn)
{
    return QIcon(new DeferredIcon(vpn));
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
