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
struct Endpoint;

// One icon of the service: the request that fetches it and its query ("id=<id>").
struct IconRef
{
    const Endpoint* from = nullptr;
    QString query;
    // The request's path with its query: what goes over the wire, and the cache's key.
    QString path() const;
    bool operator==(const IconRef&) const = default;
};

class IconCache final : public QObject
{
    Q_OBJECT
public:
    // The one cache of the run, on the shared service client.
    static IconCache& shared();

    explicit IconCache(Core& core, QObject* parent = nullptr);

    // The icon, or none. Known icons answer at once.
    QCoro::Task<std::optional<QImage>> image(IconRef icon);

    // What the cache knows now, without asking the service.
    std::optional<QImage> known(const IconRef& icon) const;
    bool isMissing(const IconRef& icon) const { return m_missing.contains(icon.path()); }

    // An id as it goes into an icon's query: percent-encoded, except the characters a
    // query may hold as they are ("&", "=", "+" and the like stay).
    static QString queryEncoded(const QString& id);
    static IconRef appIcon(const QString& id);
    static IconRef gameIcon(const QString& id);

private:
    Core& m_core;
    QHash<QString, QImage> m_images;
    QSet<QString> m_missing;
};
