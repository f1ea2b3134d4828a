#include "cabinetlink.h"

#include "core/core.h"
#include "http/endpoints.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"

#include <QPointer>
#include <QWidget>

namespace {
// The maker's site; the legal pages live under it too.
const QString siteBase = QStringLiteral("https://quib.example/");

struct Link
{
    QString url;
    bool operator==(const Link&) const = default;
};
} // namespace

template <> struct JsonFields<Link>
{
    static constexpr auto fields = std::make_tuple(json::field("url", &Link::url));
};

namespace {
QCoro::Task<> openCabinetPage(Core& core, QString to, QUrl fallback, QPointer<QWidget> from)
{
    std::optional<Link> link;
    try {
        link = co_await core.send<std::optional<Link>>(Endpoints::cabinetLink, Core::NoBody{},
                                                       QStringLiteral("to=") + to);
    } catch (const std::exception&) {
        link.reset();
    }
    // Only https reaches the browser: another scheme could start any local handler.
    const std::optional<QUrl> url = link ? safeLink(link->url) : std::nullopt;
    UrlOpener::open(url.value_or(fallback), from);
}
} // namespace

QUrl pricingPage()
{
    return QUrl(siteBase + QStringLiteral("pricing"));
}

QUrl mainPage()
{
    return QUrl(siteBase);
}

CabinetLink::CabinetLink(Core& core, QString to, QUrl fallback, QObject* parent)
    : QObject(parent), m_core(core), m_to(std::move(to)), m_fallback(std::move(fallback))
{
}

void CabinetLink::setOpening(bool opening)
{
    if (opening == m_opening)
        return;
    m_opening = opening;
    Q_EMIT openingChanged(opening);
}

QCoro::Task<> CabinetLink::open()
{
    const QPointer<CabinetLink> self(this);
    setOpening(true);
    // A link nothing can open is told to the screen of the widget that owns this link.
    co_await openCabinetPage(m_core, m_to, m_fallback, qobject_cast<QWidget*>(parent()));
    if (self)
        self->setOpening(false);
}

void CabinetLink::start()
{
    auto task = open();
    Q_UNUSED(task);
}
