#include "glassbackdrop.h"

#include "platform/imageblur.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <list>

namespace {
struct Look
{
    // The backdrop is shrunk before blurring: cheaper, and the upscale adds softness.
    static constexpr int downscale = 4;
    static constexpr double radius = 30;
    static constexpr std::size_t keptCopies = 6;
};

struct Host
{
    QString key;
    QPixmap blurred;
};

struct CacheEntry
{
    QString key;
    QSize size;
    QPixmap blurred;
};

QHash<const QWidget*, Host>& hosts()
{
    static QHash<const QWidget*, Host> map;
    return map;
}

std::list<CacheEntry>& cache()
{
    static std::list<CacheEntry> entries;
    return entries;
}

quint64 blurs = 0;

QPixmap blurredCopy(const QImage& image)
{
    ++blurs;
    return QPixmap::fromImage(ImageBlur::blurred(image, Look::radius, Look::downscale));
}
} // namespace

void GlassBackdrop::set(QWidget* host, const QImage& image, const QString& key)
{
    auto& entries = cache();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const CacheEntry& e) { return e.key == key && e.size == image.size(); });
    QPixmap blurred;
    if (it != entries.end()) {
        blurred = it->blurred;
        entries.splice(entries.begin(), entries, it);
    } else {
        blurred = blurredCopy(image);
        entries.push_front({key, image.size(), blurred});
        if (entries.size() > Look::keptCopies)
            entries.pop_back();
    }
    const bool known = hosts().contains(host);
    hosts().insert(host, {key, blurred});
    if (!known)
        QObject::connect(host, &QObject::destroyed, [host] { hosts().remove(host); });
    host->update();
}

void GlassBackdrop::clear(QWidget* host)
{
    hosts().remove(host);
}

GlassBackdrop::Slice GlassBackdrop::under(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const auto it = hosts().constFind(w);
        if (it == hosts().constEnd())
            continue;
        const QPixmap& px = it->blurred;
        if (w->width() <= 0 || w->height() <= 0 || px.isNull())
            return {};
        const QPoint origin = widget->mapTo(w, QPoint(0, 0));
        const double sx = double(px.width()) / w->width(), sy = double(px.height()) / w->height();
        return {px, QRectF(origin.x() * sx, origin.y() * sy, widget->width() * sx, widget->height() * sy)};
    }
    return {};
}

quint64 GlassBackdrop::blurCount()
{
    return blurs;
}
