/*
 * Serves the policy, its reset and the full reset over a settings record that belongs to the
 * caller. The record is fetched through the getter at each use, so replies reflect changes made
 * elsewhere, and resets write straight into it.
 */
#include "demosettings2.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The keys the policy knows, with the value after installation.
struct Known
{
    // A "tunnel." prefix means that the key lives in the nested tunnel object, not at the top
    // level.
    const char* key;
    QJsonValue fallback;
};

const QList<Known>& known()
{
    static const QList<Known> list{
        {"tunnel.dns", QStringLiteral("cloudflare")}, {"tunnel.ipMode", QStringLiteral("auto")},
        {"tunnel.mux", false},                        {"tunnel.dpi", QStringLiteral("off")},
        {"tunnel.awgPort", 0},                        {"autoConnect", false},
        {"lanAllowed", false},
    };
    return list;
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

DemoSettings2::DemoSettings2(FakeService& service, std::function<QJsonObject&()> settings, QObject* parent)
    : QObject(parent), m_service(service), m_settings(std::move(settings))
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    m_service.on("GET", QStringLiteral("/api/policy"), [this](const Request&) { return Reply::json(policy()); });
    m_service.on("POST", QStringLiteral("/api/policy/reset"), [this](const Request&) {
        QJsonObject& s = m_settings();
        QJsonObject tunnel = s.value(QStringLiteral("tunnel")).toObject();
        for (const Known& k : known()) {
            const QString key = QString::fromLatin1(k.key);
            // Tunnel keys are removed, since a missing one counts as the default; the prefix is 7
            // characters, so "tunnel.dns" removes "dns". Keys outside the list, such as
            // killSwitch, stay as they are.
            if (key.startsWith(u"tunnel."))
                tunnel.remove(key.mid(7));
            else
                s.insert(key, k.fallback);
        }
        // The tunnel object above is a copy, so without this line the removals would be lost.
        s.insert(QStringLiteral("tunnel"), tunnel);
        return Reply::json(policy());
    });
    m_service.on("POST", QStringLiteral("/api/reset"), [this](const Request&) {
        m_settings() = installed();
        return Reply::json(R"({"ok":true})");
    });
}

QJsonObject DemoSettings2::installed()
{
    return QJsonDocument::fromJson(R"({"autoConnect":false,"killSwitch":true,"lanAllowed":false,"tunnel":{}})")
        .object();
}

QStringList DemoSettings2::userSet() const
{
    const QJsonObject& s = m_settings();
    const QJsonObject tunnel = s.value(QStringLiteral("tunnel")).toObject();
    QStringList out;
    for (const Known& k : known()) {
        const QString key = QString::fromLatin1(k.key);
        const QJsonValue now = key.startsWith(u"tunnel.") ? tunnel.value(key.mid(7)) : s.value(key);
        // A value equal to its default does not count as set: {"dns":"cloudflare","mux":true}
        // under tunnel yields only "tunnel.mux".
        if (!now.isUndefined() && !now.isNull() && now != k.fallback)
            out << key;
    }
    return out;
}

QByteArray DemoSettings2::policy() const
{
    return compact(QJsonObject{{QStringLiteral("version"), 3},
                               {QStringLiteral("userSet"), QJsonArray::fromStringList(userSet())}});
}
