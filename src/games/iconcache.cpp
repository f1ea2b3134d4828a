/*
 * Fetches icon images through the service client and remembers each outcome under the request's
 * path. A request looks among the loaded images first, then among the failed paths, and awaits the
 * service only when neither holds it.
 */
#include "iconcache.h"

#include "core/core.h"
#include "http/endpoints.h"

#include <QPointer>
#include <QUrl>

QString IconRef::path() const
{
    return from ? from->target(query) : QString();
}

IconCache& IconCache::shared()
{
    static IconCache* cache = new IconCache(Core::shared());
    return *cache;
}

IconCache::IconCache(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

std::optional<QImage> IconCache::known(const IconRef& icon) const
{
    const auto it = m_images.constFind(icon.path());
    if (it == m_images.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QImage>> IconCache::image(IconRef icon)
{
    const QString path = icon.path();
    if (auto image = known(icon))
        co_return image;
    // A ref with no request behind it ends here too, so the dereference below always has a target.
    if (!icon.from || m_missing.contains(path))
        co_return std::nullopt;
    // The cache may be destroyed while the request is out, so no member is touched after the await
    // until this pointer is checked.
    QPointer<IconCache> self(this);
    const std::optional<QByteArray> body = co_await m_core.data(*icon.from, icon.query);
    if (!self)
        co_return std::nullopt;
    QImage image;
    if (body && image.loadFromData(*body) && !image.isNull()) {
        // Overlapping first requests both land here; the later one's image stays.
        m_images.insert(path, image);
        co_return image;
    }
    m_missing.insert(path);
    co_return std::nullopt;
}

QString IconCache::queryEncoded(const QString& id)
{
    // Unreserved characters stay by default; these are the rest a query component allows.
    static const QByteArray allowed = QByteArrayLiteral("!$&'()*+,;=:@/?");
    // For example, "a&b c" becomes "a&b%20c"; the result is plain ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, allowed));
}

IconRef IconCache::appIcon(const QString& id)
{
    return {&Endpoints::appIcon, QStringLiteral("id=") + queryEncoded(id)};
}

IconRef IconCache::gameIcon(const QString& id)
{
    return {&Endpoints::gameIcon, QStringLiteral("id=") + queryEncoded(id)};
}
