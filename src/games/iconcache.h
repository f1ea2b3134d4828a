#pragma once
// The icons of apps and games that the service hands out, loaded once per run: a path
// that loaded keeps its image, a path that failed (service down, HTTP error, not an
// image) is never asked for again until the program starts anew.

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <optional>

class Core;

class IconCache : public QObject
{
    Q_OBJECT
public:
    static constexpr double timeout = 10; // seconds

    // The one cache of the run, on the shared service client.
    static IconCache& shared();

    explicit IconCache(Core& core, QObject* parent = nullptr);

    // The icon at the service path, or none. Known paths answer at once.
    QCoro::Task<std::optional<QImage>> image(QString path);

    // What the cache knows now, without asking the service.
    std::optional<QImage> known(const QString& path) const;
    bool isMissing(const QString& path) const { return m_missing.contains(path); }

    // An id as it goes into an icon path's query: percent-encoded, except the characters
    // a query may hold as they are ("&", "=", "+" and the like stay).
    static QString queryEncoded(const QString& id);
    static QString appPath(const QString& id);
    static QString gamePath(const QString& id);

private:
    Core& m_core;
    QHash<QString, QImage> m_images;
    QSet<QString> m_missing;
};
