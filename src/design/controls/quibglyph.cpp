#include "quibglyph.h"

#include "platform/keptvalues.h"
#include "platform/shapedline.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {
const QString atomName = QStringLiteral("atom");

// Icon-font glyphs whose drawing fills much less of the em than the symbol they stand in
// for: drawn so that the drawing, not the em, takes 0.83 of the size.
bool drawnLarger(const QString& name)
{
    return name == u"hand.tap.fill";
}
constexpr double iconFontPadding = 24.0 / 20.0; // the font's icons fill 20 of 24 units

struct Look
{
    static constexpr double fallbackScale = 0.83;
};

const QHash<QString, QString>& ownImages()
{
    static const QHash<QString, QString> table = {
        {"power", "power"},
        {"antenna.radiowaves.left.and.right", "antenna"},
        {"server.rack", "server"},
        {"laptopcomputer.and.iphone", "laptop"},
        {"laptopcomputer", "laptop"},
        {"gift.fill", "crown"},
        {"wifi.router.fill", "wifi"},
        {"shield.lefthalf.filled", "shield"},
        {"shield.checkered", "shield"},
        {"lock.shield.fill", "lock"},
        {"safari.fill", "globe"},
        {"number.square.fill", "hash"},
        {"number", "hash"},
        {"gamecontroller.fill", "gamepad"},
        {"exclamationmark.bubble.fill", "warning"},
        {"checklist", "list"},
        {"bolt.badge.automatic.fill", "bolt"},
        {"bolt.fill", "bolt"},
        {"arrow.triangle.merge", "merge"},
        {"arrow.triangle.branch", "split"},
        {"scissors", "scissors"},
        {"eye.fill", "eye"},
        {"hare.fill", "gauge"},
        {"tag.fill", "info"},
        {"cpu.fill", "settings"},
        {"qrcode.viewfinder", "apps"},
        {"link", "copy"},
        {"arrow.left.arrow.right", "layers"},
        {"person.2.fill", "crown"},
        {"tv", "tv"},
        {"trash", "trash"},
        {"bell", "bell"},
        {"bell.fill", "bell"},
        {"clock", "clock"},
        {"globe", "globe"},
        {"xmark", "close"},
        {"rectangle.portrait.and.arrow.right", "logout"},
    };
    return table;
}

// Filled symbols drawn from an outline image: its shapes take the fill as well, so the
// bell with unread notices reads apart from the plain one.
bool drawnFilled(const QString& name)
{
    return name == u"bell.fill";
}

// Every other symbol name the screens use, drawn from the Material Icons font.
const QHash<QString, QString>& ligatures()
{
    static const QHash<QString, QString> table = {
        {"18.circle.fill", "18_up_rating"},
        {"app.badge.fill", "app_registration"},
        {"app.fill", "web_asset"},
        {"arrow.clockwise", "refresh"},
        {"arrow.counterclockwise", "replay"},
        {"arrow.down", "arrow_downward"},
        {"arrow.down.circle", "arrow_circle_down"},
        {"arrow.down.to.line", "vertical_align_bottom"},
        {"arrow.up", "arrow_upward"},
        {"arrow.up.right", "north_east"},
        {"bell.slash", "notifications_off"},
        {"bubble.left.and.bubble.right.fill", "forum"},
        {"bubble.left.and.text.bubble.right", "forum"},
        {"bubble.left.and.text.bubble.right.fill", "forum"},
        {"calendar", "calendar_today"},
        {"camera.viewfinder", "qr_code_scanner"},
        {"chart.bar.fill", "bar_chart"},
        {"chart.line.uptrend.xyaxis", "show_chart"},
        {"checkmark", "check"},
        {"checkmark.circle", "check_circle_outline"},
        {"checkmark.circle.fill", "check_circle"},
        {"checkmark.seal.fill", "verified"},
        {"checkmark.shield", "verified_user"},
        {"checkmark.shield.fill", "verified_user"},
        {"chevron.down", "expand_more"},
        {"chevron.left", "chevron_left"},
        {"chevron.left.2", "keyboard_double_arrow_left"},
        {"chevron.left.forwardslash.chevron.right", "code"},
        {"chevron.right", "chevron_right"},
        {"chevron.right.2", "keyboard_double_arrow_right"},
        {"chevron.up.chevron.down", "unfold_more"},
        {"circle.lefthalf.filled", "contrast"},
        {"creditcard.fill", "credit_card"},
        {"crown.fill", "workspace_premium"},
        {"desktopcomputer", "desktop_windows"},
        {"doc.on.clipboard", "content_paste"},
        {"doc.on.doc", "content_copy"},
        {"doc.text.fill", "description"},
        {"doc.text.magnifyingglass", "find_in_page"},
        {"envelope.badge.fill", "mark_email_unread"},
        {"envelope.fill", "email"},
        {"exclamationmark.circle.fill", "error"},
        {"exclamationmark.shield.fill", "gpp_bad"},
        {"exclamationmark.triangle", "warning_amber"},
        {"exclamationmark.triangle.fill", "warning"},
        {"eye", "visibility"},
        {"eye.slash", "visibility_off"},
        {"eye.slash.fill", "visibility_off"},
        {"folder", "folder"},
        {"gamecontroller", "sports_esports"},
        {"gauge.with.dots.needle.33percent", "speed"},
        {"gauge.with.dots.needle.67percent", "speed"},
        {"gearshape.fill", "settings"},
        {"globe.europe.africa.fill", "public"},
        {"hand.raised.fill", "pan_tool"},
        {"hand.tap.fill", "touch_app"},
        {"info.circle", "info_outline"},
        {"iphone", "phone_iphone"},
        {"key.fill", "vpn_key"},
        {"ladybug.fill", "bug_report"},
        {"list.bullet", "format_list_bulleted"},
        {"lock.fill", "lock"},
        {"lock.open.fill", "lock_open"},
        {"lock.trianglebadge.exclamationmark", "no_encryption"},
        {"megaphone.fill", "campaign"},
        {"message.fill", "chat"},
        {"network", "lan"},
        {"paintbrush.fill", "brush"},
        {"paperplane.fill", "send"},
        {"person.badge.plus", "person_add"},
        {"person.crop.circle.fill", "account_circle"},
        {"person.fill", "person"},
        {"person.fill.questionmark", "person_search"},
        {"play.rectangle.fill", "ondemand_video"},
        {"plus", "add"},
        {"point.3.connected.trianglepath.dotted", "hub"},
        {"point.3.filled.connected.trianglepath.dotted", "hub"},
        {"questionmark.circle.fill", "help"},
        {"slider.horizontal.3", "tune"},
        {"smartphone", "smartphone"},
        {"square.and.arrow.down", "file_download"},
        {"square.and.arrow.up", "ios_share"},
        {"square.grid.2x2.fill", "grid_view"},
        {"stethoscope", "medical_services"},
        {"suit.club.fill", "casino"},
        {"tray", "inbox"},
        {"wand.and.stars", "auto_fix_high"},
        {"waveform.path.ecg", "monitor_heart"},
        {"xmark.circle.fill", "cancel"},
    };
    return table;
}

// An own image at a pixel size in one colour.
struct GlyphImageKey
{
    QString suffix;
    int pixels = 0;
    QRgb color = 0;
    bool filled = false;
    bool operator==(const GlyphImageKey&) const = default;
};
size_t qHash(const GlyphImageKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.suffix, k.pixels, k.color, k.filled);
}
// A few hundred icons of toolbar size; pool threads keep their own.
constexpr qsizetype glyphImageBytes = 2 << 20;

// The own image rendered at a pixel size and recoloured: the SVGs are drawn in
// black and take the caller's colour through their alpha.
QImage renderOwnImage(const QString& suffix, int pixels, const QColor& color, bool filled)
{
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer svg;
    if (filled) {
        // The outline images leave their shapes unfilled at the root.
        QFile file(QuibGlyph::imagePath(suffix));
        QByteArray source = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        source.replace(R"(fill="none")", R"(fill="#000")");
        svg.load(source);
    } else {
        svg.load(QuibGlyph::imagePath(suffix));
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, pixels, pixels));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), color);
    return img;
}
const QImage& ownImage(const QString& suffix, int pixels, const QColor& color, bool filled)
{
    thread_local KeptValues<GlyphImageKey, QImage, KeptBytes> images(glyphImageBytes);
    return images.get(GlyphImageKey{suffix, pixels, color.rgba(), filled},
                      [&] { return renderOwnImage(suffix, pixels, color, filled); });
}
// The icon font has no atom (its nearest is a flask): three orbits round a nucleus,
// drawn to fill the same square a font glyph of this size fills.
void paintAtom(QPainter& painter, const QRectF& rect, const QColor& color, double side)
{
    const QPointF c = rect.center();
    const double r = side / 2.0;
    const double line = std::max(1.0, side * 0.09);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, line));
    painter.setBrush(Qt::NoBrush);
    for (const double angle : {0.0, 60.0, 120.0}) {
        painter.save();
        painter.translate(c);
        painter.rotate(angle);
        painter.drawEllipse(QRectF(-r + line / 2, -r * 0.38, 2 * r - line, r * 0.76));
        painter.restore();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(c, side * 0.12, side * 0.12);
    painter.restore();
}
} // namespace

std::optional<QString> QuibGlyph::imageSuffix(const QString& name)
{
    const auto it = ownImages().constFind(name);
    if (it == ownImages().constEnd())
        return std::nullopt;
    return *it;
}

QString QuibGlyph::ligature(const QString& name)
{
    return ligatures().value(name);
}

QString QuibGlyph::imagePath(const QString& suffix)
{
    return QStringLiteral(":/glyphs/quib-%1.svg").arg(suffix);
}

QFont QuibGlyph::fallbackFont() const
{
    // The package installs the font three times; fontconfig hands out the WOFF2 file,
    // which FreeType unpacks onto the heap whole (a third of a megabyte), where the
    // TrueType file is mapped and read only as far as the glyphs drawn. Registered by
    // the application, the TrueType file stands in for the same family and style.
    static const bool iconFileTaken =
        QFontDatabase::addApplicationFont(QStringLiteral(
            "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")) >= 0;
    Q_UNUSED(iconFileTaken);
    QFont font(QStringLiteral("Material Icons"));
    font.setPointSizeF(m_size * Look::fallbackScale * 0.75); // logical pixels → points at 96 dpi
    font.setWeight(QFont::DemiBold);
    return font;
}

QSizeF QuibGlyph::naturalSize() const
{
    if (hasOwnImage())
        return {m_size, m_size};
    QFont font = fallbackFont();
    if (drawnLarger(m_name))
        font.setPointSizeF(font.pointSizeF() * iconFontPadding);
    const QFontMetricsF fm(font);
    if (m_name == atomName)
        return {fm.height(), fm.height()};
    return {fm.horizontalAdvance(ligature(m_name)), fm.height()};
}

void QuibGlyph::paint(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    if (const auto suffix = imageSuffix(m_name)) {
        const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const int pixels = std::max(1, int(std::ceil(m_size * dpr)));
        const QImage& image = ownImage(*suffix, pixels, color, drawnFilled(m_name));
        const QRectF target(rect.center().x() - m_size / 2.0, rect.center().y() - m_size / 2.0, m_size,
                            m_size);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image, QRectF(image.rect()));
        painter.restore();
        return;
    }
    if (m_name == atomName) {
        // A font glyph's drawing fills about 20/24 of its em.
        paintAtom(painter, rect, color, fallbackFont().pointSizeF() / 0.75 * 20.0 / 24.0);
        return;
    }
    const QString text = ligature(m_name);
    if (text.isEmpty())
        return; // an unknown name draws nothing, as an unknown system symbol would
    QFont font = fallbackFont();
    if (drawnLarger(m_name))
        font.setPointSizeF(font.pointSizeF() * iconFontPadding);
    // Shaping the ligature is most of a glyph's cost: each is shaped once per size.
    thread_local KeptValues<std::pair<QString, double>, QStaticText> shaped(128);
    const QStaticText& glyph = shaped.get({text, font.pointSizeF()}, [&] { return shapedLine(text, font); });
    // Centred in `rect` as a centred line of text would be.
    const QSizeF size = glyph.size();
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawStaticText(
        QPointF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2),
        glyph);
    painter.restore();
}
