/*
 * Keeps the data behind the settings and account screens and answers their requests. The settings
 * record belongs to the caller and is reached through a getter, while devices, overrides and the
 * telemetry choice live here. Requests that change a list reply with the whole new list, built by
 * the same method as the plain read, so the client needs no second request.
 */
#include "demosettingsscreens.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The keys the policy knows, with the value after installation.
struct Known
{
    const char* key;
    // Serves both ways: the policy reset writes it back for top-level keys, and userSet() compares
    // the current value with it.
    QJsonValue fallback;
};

const QList<Known>& known()
{
    static const QList<Known> list{
        {"tunnel.dns", QStringLiteral("cloudflare")},
        {"tunnel.ipMode", QStringLiteral("auto")},
        {"tunnel.mux", false},
        {"tunnel.dpi", QStringLiteral("off")},
        {"tunnel.awgPort", 0},
        {"autoConnect", false},
        {"lanAllowed", false},
    };
    return list;
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

// The getter is called at each request and not here, so the handlers work on the record as it
// stands then.
DemoSettingsScreens::DemoSettingsScreens(FakeService& service, std::function<QJsonObject&()> settings,
                                         QObject* parent)
    : QObject(parent), m_service(service), m_settings(std::move(settings))
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    m_service.on(Endpoints::policy, [this](const Request&) { return Reply::json(policy()); });
    m_service.on(Endpoints::policyReset, [this](const Request&) {
        QJsonObject& s = m_settings();
        QJsonObject tunnel = s.value(QStringLiteral("tunnel")).toObject();
        for (const Known& k : known()) {
            const QString key = QString::fromLatin1(k.key);
            // Tunnel keys are dropped and not written, because userSet() treats a missing one as
            // the default. "tunnel.ipMode" loses its 7-character prefix and removes "ipMode"; a
            // tunnel key outside the list, such as "pq", survives.
            if (key.startsWith(u"tunnel."))
                tunnel.remove(key.mid(7));
            else
                s.insert(key, k.fallback);
        }
        // Puts the changed copy back; until here the record still holds the old tunnel object.
        s.insert(QStringLiteral("tunnel"), tunnel);
        return Reply::json(policy());
    });
    m_service.on(Endpoints::reset, [this](const Request&) {
        // Replaces the whole record, so keys outside the policy go too. Devices, overrides and the
        // telemetry choice are not part of it and stay.
        m_settings() = installed();
        return Reply::json(R"({"ok":true})");
    });
    serveAccount();
}

void DemoSettingsScreens::serveAccount()
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Times are counted back from one moment, taken when the service is set up, so they grow older
    // during a long run instead of moving with the clock.
    const auto seen = [now](qint64 secondsAgo) { return now.addSecs(-secondsAgo).toString(Qt::ISODate); };
    // The hwid is what a removal matches on, so each entry needs its own.
    m_devices = QJsonArray{
        QJsonObject{{"hwid", "mac-1"},
                    {"name", "MacBook Air"},
                    {"type", "macos"},
                    {"last_seen", seen(60)},
                    {"current", true}},
        QJsonObject{
            {"hwid", "ph-1"}, {"name", "Телефон Ани"}, {"type", "ios"}, {"last_seen", seen(3 * 3600)}},
        QJsonObject{
            {"hwid", "tv-1"}, {"name", "Гостиная"}, {"type", "android_tv"}, {"last_seen", seen(26 * 3600)}},
        QJsonObject{{"hwid", "pc-1"}, {"name", ""}, {"type", "windows"}, {"last_seen", seen(9 * 24 * 3600)}},
    };
    m_overrides = QJsonArray{
        QJsonObject{{"host", "de1.example.net"}, {"ips", QJsonArray{"203.0.113.10", "203.0.113.11"}}},
    };
    m_service.on(Endpoints::devices, [this](const Request&) { return Reply::json(devices()); });
    m_service.on(Endpoints::deviceRemove, [this](const Request& r) {
        const QString hwid =
            QJsonDocument::fromJson(r.body).object().value(QStringLiteral("hwid")).toString();
        // Goes from the end so that removing an entry does not shift those still to be checked. An
        // unknown hwid removes nothing, and the reply is the unchanged list.
        for (qsizetype i = m_devices.size() - 1; i >= 0; --i)
            if (m_devices.at(i).toObject().value(QStringLiteral("hwid")).toString() == hwid)
                m_devices.removeAt(i);
        return Reply::json(devices());
    });
    m_service.on(Endpoints::referral,
                 Reply::json(compact(QJsonObject{{"url", "https://quib.example/r/DEMO42"},
                                                 {"code", "DEMO42"},
                                                 {"invited", 3},
                                                 {"activated", 1},
                                                 {"reward", "Месяц в подарок за каждого друга с подпиской"},
                                                 {"terms", "https://quib.example/legal/referral"}})));
    m_service.on(Endpoints::telemetry, [this](const Request& r) {
        // A body without a boolean "enabled" switches telemetry on, even if it was off before.
        // DemoService::status() reports the result.
        m_telemetry = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("enabled")).toBool(true);
        return Reply::json(R"({"ok":true})");
    });
    m_service.on(Endpoints::overrides, [this](const Request&) { return Reply::json(overrides()); });
    m_service.on(Endpoints::overridesClear, [this](const Request&) {
        m_overrides = QJsonArray();
        return Reply::json(overrides());
    });
    // Each line "host address [address...]" becomes one override; other lines are skipped.
    m_service.on(Endpoints::overridesImport, [this](const Request& r) {
        const QString text =
            QJsonDocument::fromJson(r.body).object().value(QStringLiteral("text")).toString();
        for (const QString& line : text.split(u'\n')) {
            // simplified() turns tabs and runs of spaces into single spaces and strips a trailing
            // carriage return, so text with Windows line ends works. Blank lines and a host
            // without an address have fewer than two words.
            const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
            if (words.size() < 2)
                continue;
            m_overrides.append(
                QJsonObject{{"host", words.first()}, {"ips", QJsonArray::fromStringList(words.mid(1))}});
        }
        return Reply::json(overrides());
    });
}

QByteArray DemoSettingsScreens::devices() const
{
    return compact(QJsonObject{{"devices", m_devices}, {"limit", 5}});
}

QByteArray DemoSettingsScreens::overrides() const
{
    return compact(QJsonObject{{"overrides", m_overrides}});
}

QJsonObject DemoSettingsScreens::installed()
{
    return QJsonDocument::fromJson(
               R"({"autoConnect":false,"killSwitch":true,"lanAllowed":false,"tunnel":{}})")
        .object();
}

// Lists keys in the order of known(), whatever their order in the record.
QStringList DemoSettingsScreens::userSet() const
{
    const QJsonObject& s = m_settings();
    const QJsonObject tunnel = s.value(QStringLiteral("tunnel")).toObject();
    QStringList out;
    for (const Known& k : known()) {
        const QString key = QString::fromLatin1(k.key);
        const QJsonValue now = key.startsWith(u"tunnel.") ? tunnel.value(key.mid(7)) : s.value(key);
        // Missing and null both count as untouched, and so does a value set by hand to the
        // default. With autoConnect true and lanAllowed false only "autoConnect" is listed.
        if (!now.isUndefined() && !now.isNull() && now != k.fallback)
            out << key;
    }
    return out;
}

QByteArray DemoSettingsScreens::policy() const
{
    return compact(QJsonObject{{QStringLiteral("version"), 3},
                               {QStringLiteral("userSet"), QJsonArray::fromStringList(userSet())}});
}
