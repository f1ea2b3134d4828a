/*
 * Draws the mark and, in a second widget behind it, its blurred glow. The glow is a child of the
 * logo's parent because it reaches past the logo's edges, where a child of the logo would be
 * clipped. The logo therefore moves, stacks, shows, hides and deletes it by hand, while the glow
 * reads the mark and its placement back from the logo.
 */
#include "logo.h"

#include "design/controls/quibtheme.h"
#include "platform/accessibility.h"
#include "platform/imageblur.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace {
struct LogoLook
{
    double widthFactor = 1.2;
    double glowOpacity = 0.4;
    double glowRadius = 0.25; // of the size
};
} // namespace

// The mark's shadow in the palette's brand colour, without offset.
class LogoGlow final : public QWidget
{
public:
    LogoGlow(Logo& logo, QWidget* parent) : QWidget(parent), m_logo(logo)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        Accessibility::hide(this);
        // Dropping the picture makes the next paint blur anew, in the colours then valid.
        connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
            m_image = QImage();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const LogoLook look;
        const QColor brand = QuibTheme::shared().palette().brand;
        const qreal dpr = devicePixelRatioF();
        // Blurring is done only when the size, pixel ratio or brand colour has changed; other
        // paints reuse the picture.
        if (m_image.isNull() || m_image.size() != size() * dpr || m_brand != brand) {
            m_brand = brand;
            QImage shape(size() * dpr, QImage::Format_ARGB32_Premultiplied);
            shape.fill(Qt::transparent);
            if (!m_logo.m_mark.isNull()) {
                QPainter p(&shape);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.scale(dpr, dpr);
                const int m = m_logo.glowMargin();
                // markRect() is in the logo's coordinates, and the glow's corner lies one margin
                // further up and left.
                p.drawImage(m_logo.markRect().translated(m, m), m_logo.m_mark);
                // SourceIn keeps the coverage of the mark and replaces its colour, which turns it
                // into a flat silhouette at 0.4 of the brand's alpha.
                p.setCompositionMode(QPainter::CompositionMode_SourceIn);
                QColor c = brand;
                c.setAlphaF(float(c.alphaF() * look.glowOpacity));
                p.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), c);
            }
            // The radius is in device pixels: size 64 at a ratio of 2 gives 0.25 * 64 * 2 = 32.
            m_image = ImageBlur::blurred(shape, look.glowRadius * m_logo.markSize() * dpr, 1);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_image);
    }

private:
    // A plain reference, so the glow must not outlive its logo.
    Logo& m_logo;
    QImage m_image;
    QColor m_brand;
};

Logo::Logo(double size, QWidget* parent) : QWidget(parent), m_size(size), m_mark(markImage())
{
    const LogoLook look;
    // Wider than high: size 64 makes a widget of 77 x 64.
    setFixedSize(qRound(look.widthFactor * size), qRound(size));
    if (parent) {
        // Starts hidden; placeGlow() shows it once the logo itself is visible. A logo without a
        // parent gets no glow.
        m_glow = new LogoGlow(*this, parent);
        m_glow->hide();
    }
    // Decoration only: nothing for assistive technology to read.
    Accessibility::hide(this);
    setFocusPolicy(Qt::NoFocus);
}

QImage Logo::markImage()
{
    QImageReader reader(QStringLiteral(":/splash-mark.png"), "png");
    reader.setAutoDetectImageFormat(false);
    // A failed read gives a null image, which the painting code and markRect() check for.
    return reader.read();
}

Logo::~Logo()
{
    // The parent owns the glow, so it would otherwise stay behind with a dangling reference to
    // this logo.
    delete m_glow.data();
}

// Room on each side of the logo: size 64 gives 2 * 0.25 * 64 = 32.
int Logo::glowMargin() const
{
    // The blur fades out within about twice its radius.
    return int(std::ceil(2 * LogoLook().glowRadius * m_size));
}

QRectF Logo::markRect() const
{
    if (m_mark.isNull())
        return {};
    // The largest size that fits without distortion: a 200 x 100 mark in 77 x 64 becomes 77 x
    // 38.5, then is centred.
    const QSizeF fit = QSizeF(m_mark.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fit);
    target.moveCenter(QRectF(rect()).center());
    return target;
}

void Logo::placeGlow()
{
    // The geometry and stacking below make sense only between siblings; after a change of parent
    // the glow is left where it is.
    if (!m_glow || m_glow->parentWidget() != parentWidget())
        return;
    const int m = glowMargin();
    m_glow->setGeometry(geometry().adjusted(-m, -m, m, m));
    m_glow->setVisible(isVisible());
    m_glow->stackUnder(this);
}

void Logo::moveEvent(QMoveEvent*)
{
    placeGlow();
}
void Logo::resizeEvent(QResizeEvent*)
{
    placeGlow();
}
void Logo::showEvent(QShowEvent*)
{
    placeGlow();
}

void Logo::hideEvent(QHideEvent*)
{
    // Siblings do not follow each other's visibility, so the glow has to be hidden explicitly.
    if (m_glow)
        m_glow->hide();
}

void Logo::paintEvent(QPaintEvent*)
{
    if (m_mark.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(markRect(), m_mark);
}
