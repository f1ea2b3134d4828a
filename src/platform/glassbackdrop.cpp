/*
 * Keeps a blurred picture for each registered host widget and tells a glass widget which part of
 * it lies beneath. set takes the copy from a small cache, or blurs the image and caches it, then
 * files it under the host; under finds the host for a widget and maps the widget's rectangle into
 * the small picture. Hosts and cache are function-level statics shared by all callers, without a
 * lock.
 */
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

void GlassBackdrop::set(QWidget* host, const QImage& image, const QString& key, bool repaint)
{
    auto& entries = cache();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const CacheEntry& e) { return e.key == key && e.size == image.size(); });
    QPixmap blurred;
    if (it != entries.end()) {
        blurred = it->blurred;
        // The list runs from most to least recently used. Splicing relinks the entry without
        // copying it, and the one at the back is the first to go.
        entries.splice(entries.begin(), entries, it);
    } else {
        blurred = blurredCopy(image);
        entries.push_front({key, image.size(), blurred});
        // A host still showing the dropped copy is not affected: it holds its own QPixmap, which
        // shares the pixels.
        if (entries.size() > Look::keptCopies)
            entries.pop_back();
    }
    const bool known = hosts().contains(host);
    hosts().insert(host, {key, blurred});
    // Connected only when the host was not registered, so setting a backdrop repeatedly does not
    // pile up connections. The pointer serves only as a key here, as the widget is already being
    // destroyed.
    if (!known)
        QObject::connect(host, &QObject::destroyed, [host] { hosts().remove(host); });
    if (repaint)
        host->update();
}

void GlassBackdrop::clear(QWidget* host)
{
    hosts().remove(host);
}

namespace {
// The host whose backdrop lies behind `widget`: an ancestor of it, or else (for glass on a
// layer over the whole window, such as the question dialog) the shown host of the same
// window under its centre; of nested ones the innermost, which is drawn in front.
const QWidget* hostUnder(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (hosts().contains(w))
            return w;
    const QWidget* window = widget->window();
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    const QWidget* found = nullptr;
    for (auto it = hosts().cbegin(); it != hosts().cend(); ++it) {
        const QWidget* h = it.key();
        if (h->window() != window || !h->isVisible() ||
            !QRect(h->mapTo(window, QPoint(0, 0)), h->size()).contains(centre))
            continue;
        if (!found || found->isAncestorOf(h))
            found = h;
    }
    return found;
}
} // namespace

GlassBackdrop::Slice GlassBackdrop::under(const QWidget* widget)
{
    const QWidget* host = hostUnder(widget);
    if (!host)
        return {};
    const QPixmap& px = hosts().constFind(host)->blurred;
    if (host->width() <= 0 || host->height() <= 0 || px.isNull())
        return {};
    const QWidget* window = widget->window();
    const QPoint origin = widget->mapTo(window, QPoint(0, 0)) - host->mapTo(window, QPoint(0, 0));
    // Each axis has its own scale because shrinking rounds width and height separately. With a
    // host of 800 by 600 and a copy of 200 by 150, both are 0.25, and a widget of 200 by 80 at
    // (400, 100) gets the source rectangle (100, 25) of 50 by 20.
    const double sx = double(px.width()) / host->width(), sy = double(px.height()) / host->height();
    return {px, QRectF(origin.x() * sx, origin.y() * sy, widget->width() * sx, widget->height() * sy)};
}

quint64 GlassBackdrop::blurCount()
{
    return blurs;
}
