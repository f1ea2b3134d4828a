#include "cabinetlink.h"

#include "core/core.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"

namespace {
// The maker's site; the legal pages live under it too.
const QString siteBase = QStringLiteral("https://quib.example/");
constexpr double linkTimeout = 20; // seconds

struct Link
{
    QString url;
    bool operator==(const Link&) const = default;
};
} // namespace

template <>
struct JsonFields<Link>
{
    static constexpr auto fields = std::make_tuple(json::field("url", &Link::url));
};

QUrl pricingPage()
{
    return QUrl(siteBase + QStringLiteral("pricing"));
}

QUrl mainPage()
{
    return QUrl(siteBase);
}

QCoro::Task<> openCabinetLink(Core& core, QString to, QUrl fallback)
{
    std::optional<Link> link;
    try {
        link = co_await core.send<std::optional<Link>>(QStringLiteral("GET"),
                                                       QStringLiteral("/api/cabinet-link?to=") + to, Core::NoBody{},
                                                       linkTimeout);
    } catch (const std::exception&) {
        link.reset();
    }
    // Only https reaches the browser: another scheme could start any local handler.
    const std::optional<QUrl> url = link ? safeLink(link->url) : std::nullopt;
    UrlOpener::open(url.value_or(fallback));
}
