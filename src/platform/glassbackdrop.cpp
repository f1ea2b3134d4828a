#include "glassbackdrop.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <list>
#include <vector>

namespace {
struct Look
{
    // The backdrop is shrunk before blurring: cheaper, and the upscale adds softness.
    static constexpr int downscale = 4;
    static constexpr int boxRadius = 4; // in shrunk pixels, three passes ≈ a 30-px blur
    static constexpr int passes = 3;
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

// One horizontal then vertical box pass over premultiplied ARGB.
void boxBlur(QImage& img, int r)
{
    const int w = img.width(), h = img.height();
    std::vector<QRgb> line(std::max(w, h));
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto px = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(o))[i]
                                  : reinterpret_cast<QRgb*>(img.scanLine(i))[o];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = px(i);
            int sa = 0, sr = 0, sg = 0, sb = 0;
            const auto add = [&](QRgb c, int sign) {
                sa += sign * qAlpha(c);
                sr += sign * qRed(c);
                sg += sign * qGreen(c);
                sb += sign * qBlue(c);
            };
            for (int i = -r; i <= r; ++i)
                add(line[std::clamp(i, 0, inner - 1)], 1);
            const int n = 2 * r + 1;
            for (int i = 0; i < inner; ++i) {
                px(i) = qRgba(sr / n, sg / n, sb / n, sa / n);
                add(line[std::clamp(i - r, 0, inner - 1)], -1);
                add(line[std::clamp(i + r + 1, 0, inner - 1)], 1);
            }
        }
    };
    pass(true);
    pass(false);
}

QPixmap blurredCopy(const QImage& image)
{
    ++blurs;
    const QSize small(std::max(1, image.width() / Look::downscale), std::max(1, image.height() / Look::downscale));
    QImage img = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < Look::passes; ++i)
        boxBlur(img, Look::boxRadius);
    return QPixmap::fromImage(img);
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
