#include "iconcache.h"

#include "core/core.h"

#include <QPointer>
#include <QUrl>

IconCache& IconCache::shared()
{
    static IconCache* cache = new IconCache(Core::shared());
    return *cache;
}

IconCache::IconCache(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

std::optional<QImage> IconCache::known(const QString& path) const
{
    const auto it = m_images.constFind(path);
    if (it == m_images.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<std::optional<QImage>> IconCache::image(QString path)
{
    if (auto image = known(path))
        co_return image;
    if (m_missing.contains(path))
        co_return std::nullopt;
    QPointer<IconCache> self(this);
    const std::optional<QByteArray> body = co_await m_core.data(path, timeout);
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
    return QString::fromLatin1(QUrl::toPercentEncoding(id, allowed));
}

QString IconCache::appPath(const QString& id)
{
    return QStringLiteral("/api/apps/icon?id=") + queryEncoded(id);
}

QString IconCache::gamePath(const QString& id)
{
    return QStringLiteral("/api/games/icon?id=") + queryEncoded(id);
}
