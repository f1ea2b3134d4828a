#include "homefixture.h"

#include "common/testsupport.h"
#include "platform/glassbackdrop.h"

#include <QDir>
#include <QPainter>
#include <QRadialGradient>

BackdropHost::BackdropHost(const QuibPalette& palette, QSize size) : m_image(backdrop(size, palette))
{
    resize(size);
    GlassBackdrop::set(this, m_image, QStringLiteral("home-") + palette.id);
}

QImage BackdropHost::backdrop(QSize size, const QuibPalette& p)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&img);
    painter.fillRect(img.rect(), p.background);
    const auto glow = [&](QPointF at, double radius, QColor c, double alpha) {
        QRadialGradient g(at, radius);
        c.setAlphaF(float(alpha));
        g.setColorAt(0, c);
        c.setAlphaF(0);
        g.setColorAt(1, c);
        painter.fillRect(img.rect(), g);
    };
    glow({0, 0}, size.width() * 0.9, p.deep, 1.0);
    glow({double(size.width()), size.height() * 0.35}, size.width() * 0.8, p.aurora, 1.0);
    glow({size.width() * 0.5, size.height() * 0.2}, size.width() * 0.7, p.brand, 0.35 * p.glow);
    return img;
}

void BackdropHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), m_image);
}

QString savePng(QWidget& widget, const QString& name)
{
    QDir().mkpath(testOutputDir());
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}
