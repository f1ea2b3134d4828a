/*
 * Draws a flag emoji from a cached image, so that repeated paints only copy pixels. The static
 * paint() asks image() for the picture at the device's pixel ratio, and image() sizes it with
 * measure(), which has a cache of its own. A painter that scales or rotates bypasses the images
 * and draws text. The widget and its size hint go through the same functions.
 */
#include "flagdot.h"

#include "platform/keptvalues.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

FlagDot::FlagDot(QString flag, double size, QWidget* parent)
    : QWidget(parent), m_flag(std::move(flag)), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
}

void FlagDot::setFlag(const QString& flag)
{
    if (m_flag == flag)
        return;
    m_flag = flag;
    // Flags can differ in width, so the size hint may change with the flag and the layout has to
    // ask again.
    updateGeometry();
    update();
}

QFont FlagDot::font(double size)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Inter")});
    // A font's pixel size must be above zero: a size of 0.3 rounds to 0 and is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

QSizeF FlagDot::measure(const QString& flag, double size)
{
    // Measuring a colour emoji decodes its image: each flag and size is measured once.
    static KeptValues<QString, QSizeF> sizes(256);
    const QFont f = font(size);
    return sizes.get(f.key() + QChar(0x1f) + flag, [&] {
        const QFontMetricsF fm(f);
        return QSizeF(fm.horizontalAdvance(flag), fm.height());
    });
}

QImage FlagDot::image(const QString& flag, double size, double dpr)
{
    // Drawing a colour emoji shapes it, and that decodes its image again: each flag is
    // drawn once per size and resolution and then copied.
    static KeptValues<QString, QImage> images(64);
    return images.get(font(size).key() + QChar(0x1f) + flag + QChar(0x1f) + QString::number(dpr), [&] {
        const QSizeF logical = measure(flag, size);
        // Rounded up so that no part is cut: a width of 23.4 at ratio 1.5 needs 35.1 device pixels
        // and gets 36.
        QImage img(QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr))),
                   QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        // An empty measure gives a null image, which a painter cannot draw on; it is returned as
        // it is.
        if (!img.isNull()) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(font(size));
            p.setPen(Qt::black);
            p.drawText(QRectF(QPointF(0, 0), logical), Qt::AlignCenter, flag);
        }
        return img;
    });
}

void FlagDot::paint(QPainter& painter, const QRectF& rect, const QString& flag, double size)
{
    if (flag.isEmpty())
        return;
    if (painter.transform().type() > QTransform::TxTranslate) {
        // Scaled or turned: drawn as text at the painter's resolution.
        painter.save();
        painter.setFont(font(size));
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, flag);
        painter.restore();
        return;
    }
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage img = image(flag, size, dpr);
    const QSizeF logical = img.deviceIndependentSize();
    // Centred in the rectangle, on whole pixels as text is.
    const QPointF offset(painter.transform().dx(), painter.transform().dy());
    // Rounding happens in device pixels with the painter's translation included, then both are
    // undone. With ratio 1.5, centre 20, width 24 and translation 5.3, the left edge is (20 - 12 +
    // 5.3) * 1.5 = 19.95, rounded to 20, so the image is drawn at 20 / 1.5 - 5.3, about 8.03.
    const QPointF device =
        (rect.center() - QPointF(logical.width() / 2, logical.height() / 2) + offset) * dpr;
    const QPointF at = QPointF(std::round(device.x()), std::round(device.y())) / dpr - offset;
    painter.drawImage(at, img);
}

QSize FlagDot::sizeHint() const
{
    return measure(m_flag, m_size).toSize();
}

void FlagDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, rect(), m_flag, m_size);
}
