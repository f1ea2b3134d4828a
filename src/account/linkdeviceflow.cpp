/*
 * Turns typed or scanned text into a login code, asks about the device behind it, and approves
 * that device. ask() fetches the device's details and sets the pending question; approve() sends
 * the code and, on success, moves the flow to its done state, from which again() starts over. Both
 * requests share one busy flag, so only one of them runs at a time. The list of hosts accepted in
 * scanned links is shared by all flows in the process and can be replaced by the service's list.
 */
#include "linkdeviceflow.h"

#include "core/attempt.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "http/endpoints.h"
#include "model/regionnames.h"
#include "platform/haptics.h"
#include "platform/sharedhelpers.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {
// The maker's site, the one host a scanned link is accepted from until the service
// names its own list.
QStringList& linkSiteHosts()
{
    // Created on first use, so it does not depend on the order in which other static objects are
    // built.
    static QStringList hosts{QStringLiteral("quib.example")};
    return hosts;
}

struct SiteHostsReply
{
    QStringList hosts;
};

std::optional<QString> linkRegionName(const std::optional<QString>& country)
{
    if (!country)
        return std::nullopt;
    return regionnames::name(country->toUpper(), isEnglishUI() ? "en_US" : "ru_RU");
}
} // namespace

template <> struct JsonFields<SiteHostsReply>
{
    static constexpr auto fields = std::make_tuple(json::field("hosts", &SiteHostsReply::hosts));
};

LinkDeviceFlow::LinkDeviceFlow(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

std::optional<QString> LinkDeviceFlow::normalized(const QString& text)
{
    // Upper-casing first: it may change the length (ß becomes SS).
    const QString upper = text.toUpper();
    // Only ASCII letters and digits survive, so spaces, dashes and other signs may stand anywhere:
    // "ab12 cd-34" becomes "AB12-CD34". Seven or nine kept characters give no code.
    QString kept;
    for (const QChar c : upper) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            kept.append(c);
    }
    if (kept.size() != 8)
        return std::nullopt;
    return kept.left(4) + QLatin1Char('-') + kept.right(4);
}

std::optional<QString> LinkDeviceFlow::scanned(const QString& text, const QStringList& hosts)
{
    const QString trimmed = text.trimmed();
    // A bare code is matched strictly before normalizing. Otherwise any scanned text with eight
    // letters or digits among other signs would pass as a code.
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9]{4}-?[A-Za-z0-9]{4}$"));
    if (bare.match(trimmed).hasMatch())
        return normalized(trimmed);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // QUrl lower-cases the scheme: the check reads the text as written.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    // The comparison is case-sensitive, so a scheme written in capitals is refused.
    if (colon < 0 || trimmed.left(colon) != u"https")
        return std::nullopt;
    // The fully encoded form turns an international name into its ASCII form, so it is compared as
    // such with the list.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    // A host matches an entry itself or a subdomain of it. The added dot refuses a longer name
    // that merely ends in the same letters. Entries must be lower case, as the host is.
    const bool accepted = std::any_of(hosts.begin(), hosts.end(), [&host](const QString& entry) {
        return host == entry || host.endsWith(QLatin1Char('.') + entry);
    });
    if (!accepted || !url.hasQuery())
        return std::nullopt;
    const QString query = url.query(QUrl::FullyEncoded);
    // The first parameter named "c" decides, and later ones are not looked at. From
    // "x=1&c=ab12cd34" comes "AB12-CD34"; a "c" without "=" gives no code. Names are decoded
    // before they are compared.
    for (const QString& item : query.split(QLatin1Char('&'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
        if (name != u"c")
            continue;
        if (eq < 0)
            return std::nullopt;
        return normalized(QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8()));
    }
    return std::nullopt;
}

QStringList LinkDeviceFlow::siteHosts()
{
    return linkSiteHosts();
}

void LinkDeviceFlow::setSiteHosts(const QStringList& hosts)
{
    linkSiteHosts() = hosts;
}

QString LinkDeviceFlow::question(const QString& code, const std::optional<DeviceLoginInfo>& info)
{
    if (!info)
        return L(QStringLiteral(
                     "Впустить в аккаунт устройство с кодом %@? Разрешайте, только если этот код сейчас на "
                     "экране вашего телефона, телевизора или компьютера. Код прислали или он напечатан — "
                     "не разрешайте."),
                 {code});
    // The name is put in without an emptiness check: askTask() drops details that have no name, so
    // the code-only question covers that case.
    QStringList parts{QStringLiteral("«") + isolatedText(info->deviceName) + QStringLiteral("»")};
    if (const std::optional<QString> label = deviceTypeLabel(info->deviceType); label && !label->isEmpty())
        parts << L(*label);
    if (const std::optional<QString> region = linkRegionName(info->country); region && !region->isEmpty())
        parts << *region;
    return L(QStringLiteral(
                 "Впустить в аккаунт %@? Разрешайте, только если это ваше устройство и код сейчас на его "
                 "экране. Код прислали или он напечатан — не разрешайте."),
             {parts.join(QStringLiteral(", "))});
}

QString LinkDeviceFlow::question() const
{
    return m_asking ? question(*m_asking, m_info) : QString();
}

void LinkDeviceFlow::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT changed();
}

void LinkDeviceFlow::replaceCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    // This signal sets a code replaced by the flow apart from one passed to setCode(), which emits
    // only changed().
    Q_EMIT codeReplaced(code);
    Q_EMIT changed();
}

bool LinkDeviceFlow::start(const std::optional<QString>& code)
{
    // A text that gave no code or a request still running leaves the state and the old error
    // untouched.
    if (!code || m_busy)
        return false;
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    return true;
}

void LinkDeviceFlow::ask(const QString& text)
{
    const std::optional<QString> code = normalized(text);
    if (start(code)) {
        // The coroutine continues after its task object is dropped. It gets a guarded pointer, the
        // core and its own copy of the code, so it can outlive this object.
        auto task = askTask(QPointer<LinkDeviceFlow>(this), m_core, *code);
        Q_UNUSED(task);
    }
}

void LinkDeviceFlow::approve(const QString& code)
{
    const std::optional<QString> normal = normalized(code);
    if (start(normal)) {
        auto task = approveTask(QPointer<LinkDeviceFlow>(this), m_core, *normal);
        Q_UNUSED(task);
    }
}

QCoro::Task<> LinkDeviceFlow::askTask(QPointer<LinkDeviceFlow> self, Core& core, QString code)
{
    const QJsonObject body{{QStringLiteral("code"), code}};
    // A failure is not shown: the question falls back to the code alone.
    Attempt<DeviceLoginInfo> reply =
        co_await attempt<DeviceLoginInfo>(core, Endpoints::deviceLoginInfo, body);
    // The flow may have been destroyed during the wait; nothing of it may be used before this
    // check.
    if (!self)
        co_return;
    if (reply.value && reply.value->deviceName.isEmpty())
        reply.value.reset();
    // The details are stored even when empty, which clears those of an earlier device. They are
    // set before changed() goes out, so a listener reads a complete question.
    self->m_info = std::move(reply.value);
    self->m_asking = code;
    self->m_busy = false;
    Q_EMIT self->changed();
}

QCoro::Task<> LinkDeviceFlow::approveTask(QPointer<LinkDeviceFlow> self, Core& core, QString code)
{
    const QJsonObject body{{QStringLiteral("code"), code}};
    const Attempt<OkBody> reply = co_await attempt<OkBody>(core, Endpoints::deviceLoginApprove, body);
    if (!self)
        co_return;
    self->m_busy = false;
    // The question and the device details stay after a failure, so the same approval can be tried
    // again.
    if (reply.failure) {
        self->m_error = reply.failure;
        Q_EMIT self->changed();
        co_return;
    }
    // Copied before m_info is cleared below. It is empty when the device's details could not be
    // fetched.
    self->m_approved = self->m_info;
    self->m_done = true;
    self->m_asking.reset();
    self->m_info.reset();
    Haptics::shared().request(Haptics::Kind::success);
    Q_EMIT self->changed();
}

void LinkDeviceFlow::cancel()
{
    m_asking.reset();
    m_info.reset();
    replaceCode(QString());
    Q_EMIT changed();
}

void LinkDeviceFlow::again()
{
    // Cleared before replaceCode(), which may emit changed(): a listener then already sees the
    // flow as not done.
    m_done = false;
    replaceCode(QString());
    m_approved.reset();
    Haptics::shared().request(Haptics::Kind::success);
    Q_EMIT changed();
}

void LinkDeviceFlow::found(const QString& payload)
{
    const std::optional<QString> code = scanned(payload, linkSiteHosts());
    // An unusable scan also empties the code, so an earlier one does not remain beside the error.
    replaceCode(code.value_or(QString()));
    if (!code) {
        m_error = QStringLiteral("Это не код входа QUIB");
        Q_EMIT changed();
        return;
    }
    ask(*code);
}

void LinkDeviceFlow::appeared()
{
    // Each appearance and disappearance changes this number, and a request carries the value it
    // started with. If it starts at 5 and the screen goes away, the number is 6 and the reply is
    // dropped.
    ++m_appearance;
    auto task = hostsTask(QPointer<LinkDeviceFlow>(this), m_core, m_appearance);
    Q_UNUSED(task);
}

void LinkDeviceFlow::disappeared()
{
    ++m_appearance;
}

QCoro::Task<> LinkDeviceFlow::hostsTask(QPointer<LinkDeviceFlow> self, Core& core, int generation)
{
    const Attempt<std::optional<SiteHostsReply>> reply =
        co_await attempt<std::optional<SiteHostsReply>>(core, Endpoints::siteHosts);
    // The screen went away meanwhile: its load is void. A failure, null or an empty list
    // changes nothing.
    if (!self || self->m_appearance != generation || !reply.value || !*reply.value ||
        (*reply.value)->hosts.isEmpty())
        co_return;
    // Lower-cased here because scanned() compares the entries as they stand.
    QStringList lower;
    for (const QString& host : (*reply.value)->hosts)
        lower << host.toLower();
    // The new list replaces the old one whole, the built-in host included, and stays in force
    // after this flow is gone.
    linkSiteHosts() = std::move(lower);
}
