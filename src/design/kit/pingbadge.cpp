/*
 * Draws a probe result as a tinted capsule with a dot and a label, either as a widget of its own
 * or straight into another widget's painter. The static functions hold the rules for colour, text
 * and size; the widget only stores a result with its live flag and hands both to them, so the two
 * ways of drawing agree. A failed result is sorted out before its time is read.
 */
#include "pingbadge.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
const PingBadgeLook look;

// Shared by measure and paint: with different fonts the text would no longer fit the measured
// capsule.
QFont badgeFont()
{
    QFont f = QuibFont::caption(QFont::DemiBold);
    return f;
}
} // namespace

PingBadge::PingBadge(ProbeResult result, bool live, QWidget* parent)
    : QWidget(parent), m_result(std::move(result)), m_live(live)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(accessibleText(m_result));
    QuibTheme::follow(this);
}

void PingBadge::setResult(ProbeResult result, bool live)
{
    // The flag counts too: 70 ms is yellow when live but the brand colour in a test.
    if (result == m_result && live == m_live)
        return;
    m_result = std::move(result);
    m_live = live;
    setAccessibleName(accessibleText(m_result));
    // A longer text needs a wider pill, so the layout has to ask for the size again; a repaint
    // alone would keep the old one.
    updateGeometry();
    update();
}

QColor PingBadge::color(const ProbeResult& result, bool live, const QuibPalette& palette)
{
    if (result.failed())
        return SystemColors::red();
    const qint64 rtt = *result.rtt;
    // Live: 59 is still brand, 60 to 119 yellow, 120 and up red.
    if (live) {
        if (rtt < 60)
            return palette.brand;
        return rtt < 120 ? SystemColors::yellow() : SystemColors::red();
    }
    // Tests: 89 is still brand, 90 to 199 yellow, 200 and up orange, which leaves red to mean
    // failure here.
    if (rtt < 90)
        return palette.brand;
    return rtt < 200 ? SystemColors::yellow() : palette.orange;
}

QString PingBadge::text(const ProbeResult& result)
{
    if (result.failed())
        return L(QStringLiteral("нет связи"));
    return QString::number(*result.rtt) + QLatin1Char(' ') + L(QStringLiteral("мс"));
}

QString PingBadge::accessibleText(const ProbeResult& result)
{
    if (result.failed())
        return L(QStringLiteral("Нет связи с сервером"));
    // The noun follows the number as Russian counts: 1 миллисекунда, 2 миллисекунды, 5 миллисекунд.
    const qint64 rtt = *result.rtt;
    const PluralForm form = russianPlural(rtt);
    const QString key = form == PluralForm::one   ? QStringLiteral("Пинг %lld миллисекунда")
                        : form == PluralForm::few ? QStringLiteral("Пинг %lld миллисекунды")
                                                  : QStringLiteral("Пинг %lld миллисекунд");
    return L(key, {QString::number(rtt)});
}

QSizeF PingBadge::measure(const ProbeResult& result)
{
    const QFontMetricsF fm(badgeFont());
    // Padding, dot and gap take 32 pixels; a text 30.4 wide makes 62.4, rounded up to 63 so it
    // isn't cut.
    return {std::ceil(look.padX * 2 + look.dot + look.spacing + fm.horizontalAdvance(text(result))),
            std::ceil(look.padY * 2 + fm.height())};
}

void PingBadge::paint(QPainter& painter, const QWidget* host, QPointF at, const ProbeResult& result,
                      bool live)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const QColor c = color(result, live, pal);
    const QRectF r(at, measure(result));
    QColor tint = c;
    // Only this copy turns translucent; the dot below uses the full colour.
    tint.setAlphaF(float(look.tintOpacity));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    quibGlassEffect(painter, host, quibCapsule(r), QuibGlass{tint, false});
    const QRectF dot(r.left() + look.padX, r.center().y() - look.dot / 2, look.dot, look.dot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawEllipse(dot);
    painter.setFont(badgeFont());
    painter.setPen(pal.text);
    // The box runs a gap's width past the capsule, which moves nothing because the text is
    // left-aligned.
    painter.drawText(QRectF(dot.right() + look.spacing, r.top(), r.right() - dot.right(), r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text(result));
    painter.restore();
}

QSize PingBadge::sizeHint() const
{
    return measure(m_result).toSize();
}

void PingBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, this, QPointF(0, 0), m_result, m_live);
}
