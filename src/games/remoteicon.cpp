/*
 * Shows one icon, or a placeholder until the cache delivers it. Each load owns a token object, and
 * its answer counts only while both the widget and that token live. Whatever the load brings
 * replaces the held image, and painting goes by that image alone.
 */
#include "remoteicon.h"

#include "iconcache.h"

#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"

#include <QPainter>
#include <QPointer>

namespace {

// The callback captures the widget's bare `this`, so it may run only when both guards still hold.
QCoro::Task<> fetch(QPointer<RemoteIcon> view, QPointer<QObject> token, IconCache* cache, IconRef icon,
                    std::function<void(std::optional<QImage>)> done)
{
    std::optional<QImage> image = co_await cache->image(std::move(icon));
    if (view && token)
        done(std::move(image));
}

} // namespace

RemoteIcon::RemoteIcon(std::optional<IconRef> icon, QString fallback, IconCache& cache, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_fallback(std::move(fallback)), m_cache(cache)
{
    setFixedSize(m_look.side, m_look.side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the placeholder is drawn in palette colours; a loaded image needs no repaint.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        if (!m_img)
            update();
    });
    load();
}

void RemoteIcon::setIcon(std::optional<IconRef> icon)
{
    if (icon == m_icon)
        return;
    m_icon = std::move(icon);
    load();
}

void RemoteIcon::load()
{
    // Deleting the token empties the guard held by a load still out, which drops its late answer.
    delete std::exchange(m_loading, nullptr);
    if (!m_icon)
        return;
    // An icon the cache already knows shows at once, without a turn of the event loop.
    if (auto known = m_cache.known(*m_icon)) {
        m_img = std::move(known);
        update();
        Q_EMIT imageChanged();
        return;
    }
    // The token must exist before the call: for a path known to have failed, the callback runs
    // before `fetch` returns.
    m_loading = new QObject(this);
    auto task = fetch(this, m_loading, &m_cache, *m_icon, [this](std::optional<QImage> image) {
        delete std::exchange(m_loading, nullptr);
        // A failed load clears the previous icon's image, which stays on show until then.
        m_img = std::move(image);
        update();
        Q_EMIT imageChanged();
    });
    // The coroutine runs on without its Task object.
    Q_UNUSED(task);
}

QSize RemoteIcon::sizeHint() const
{
    return QSize(m_look.side, m_look.side);
}

void RemoteIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_look.side, m_look.side);
    const QPainterPath shape = quibRoundedRect(box, m_look.radius);
    p.setClipPath(shape);
    if (m_img) {
        p.drawImage(box, *m_img);
        return;
    }
    const QuibPalette& palette = QuibTheme::shared().palette();
    QColor plate = palette.ink;
    plate.setAlphaF(plate.alphaF() * m_look.plateOpacity);
    p.fillPath(shape, plate);
    QuibGlyph(m_fallback, m_look.glyph).paint(p, box, palette.hint);
}
