/*
 * Answers the client's requests from a small set of members: the routes change m_state, m_settings
 * and m_loggedIn, and status() turns them into JSON at the next request. A connect keeps what was
 * asked in m_pick and the server it resolves to in m_profile; then m_steps fires advance() until
 * goUp() starts the traffic counters. The constructor sets up the settings, timers, helpers and
 * routes first and applies the starting states last. The settings helper works on the same
 * m_settings through a getter, so a reset made there shows in the status built here.
 */
#include "demoservice.h"

#include "demogames.h"
#include "demolink.h"
#include "demoown.h"
#include "demosettingsscreens.h"
#include "demosupport.h"
#include "demotraffic.h"
#include "model/countries.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// The name is also the identifier: the client sends it back in a connect, and its flag is what
// matches the server to a country.
struct DemoServer
{
    const char* name;
    const char* address;
};

// The order matters. The first entry serves an automatic connect, and the first entry of each
// country serves a connect to that country, so moving a line changes what those requests pick.
const DemoServer servers[] = {
    {"🇩🇪 Франкфурт", "de1.example.net"},    {"🇩🇪 Берлин", "de2.example.net"},
    {"🇩🇪 Мюнхен", "de3.example.net"},       {"🇳🇱 Амстердам", "nl1.example.net"},
    {"🇳🇱 Роттердам", "nl2.example.net"},    {"🇫🇮 Хельсинки", "fi1.example.net"},
    {"🇫🇮 Тампере", "fi2.example.net"},      {"🇸🇪 Стокгольм", "se1.example.net"},
    {"🇵🇱 Варшава", "pl1.example.net"},      {"🇫🇷 Париж", "fr1.example.net"},
    {"🇫🇷 Марсель", "fr2.example.net"},      {"🇬🇧 Лондон", "gb1.example.net"},
    {"🇬🇧 Манчестер", "gb2.example.net"},    {"🇺🇸 Нью-Йорк", "us1.example.net"},
    {"🇺🇸 Лос-Анджелес", "us2.example.net"}, {"🇺🇸 Даллас", "us3.example.net"},
    {"🇨🇦 Торонто", "ca1.example.net"},      {"🇯🇵 Токио", "jp1.example.net"},
    {"🇸🇬 Сингапур", "sg1.example.net"},     {"🇹🇷 Стамбул", "tr1.example.net"},
    {"🇰🇿 Алматы", "kz1.example.net"},       {"🇦🇲 Ереван", "am1.example.net"},
    {"🇬🇪 Тбилиси", "ge1.example.net"},      {"🇷🇸 Белград", "rs1.example.net"},
    {"🇨🇭 Цюрих", "ch1.example.net"},        {"🇦🇹 Вена", "at1.example.net"},
    {"🇪🇸 Мадрид", "es1.example.net"},       {"🇮🇹 Милан", "it1.example.net"},
    {"🇱🇻 Рига", "lv1.example.net"},         {"🇪🇪 Таллин", "ee1.example.net"},
};

QByteArray toJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A body that is not JSON, or has no name, gives an empty string, which connectTo() takes as an
// automatic choice.
QString nameOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("name")).toString();
}

// The usual servers; a longer list goes on with second, third... servers in the same cities.
QList<std::pair<QString, QString>> serverList(int count)
{
    // A count of zero or less means the usual list, so the result has at least one server. The
    // constructor and connectTo() rely on that when they call first().
    const int usual = int(std::size(servers));
    QList<std::pair<QString, QString>> list;
    for (int i = 0; i < (count > 0 ? count : usual); ++i) {
        const DemoServer& s = servers[i % usual];
        QString name = QString::fromUtf8(s.name);
        QString address = QString::fromLatin1(s.address);
        // Names must stay distinct because they identify servers. With 30 usual entries, i = 30 is
        // round 1 and gives "🇩🇪 Франкфурт-2" at "de1-2.example.net"; i = 60 gives "-3". The flag
        // stays in front, so the country match still works.
        if (const int round = i / usual; round > 0) {
            name += QStringLiteral("-%1").arg(round + 1);
            address.replace(QStringLiteral(".example"), QStringLiteral("-%1.example").arg(round + 1));
        }
        list.append({name, address});
    }
    return list;
}

// A failure count equal to this means that every try is used up; the status sends both numbers.
const int pqTries = 3;

} // namespace

// m_servers is filled from the options before the body runs, so the routes and the connected start
// below can count on it.
DemoService::DemoService(FakeService& service, const DemoOptions& options, QObject* parent)
    : QObject(parent), m_service(service), m_options(options), m_servers(serverList(options.manyServers)),
      m_loggedIn(!options.loggedOut)
{
    // The same record as DemoSettingsScreens::installed(), so the policy starts with nothing
    // listed as set by the user. Keep the two alike.
    m_settings =
        QJsonDocument::fromJson(R"({"autoConnect":false,"killSwitch":true,"lanAllowed":false,"tunnel":{}})")
            .object();
    // Without this flag pqAsked() is false, and neither the status nor connectTo() would take any
    // notice of the chosen post-quantum state. A full reset of the settings clears it again.
    if (!options.postQuantum.isEmpty())
        m_settings[QStringLiteral("tunnel")] = QJsonObject{{QStringLiteral("pq"), true}};

    // Single shot, because advance() starts the timer again for each further step and leaves it
    // stopped once the tunnel is up.
    m_steps.setSingleShot(true);
    connect(&m_steps, &QTimer::timeout, this, &DemoService::advance);
    m_traffic.setInterval(1000);
    connect(&m_traffic, &QTimer::timeout, this, [this] {
        // The upper bound is exclusive: each tick, one a second, adds 20,000 to 119,999 to m_up
        // and 200,000 to 2,499,999 to m_down.
        m_up += QRandomGenerator::global()->bounded(20'000, 120'000);
        m_down += QRandomGenerator::global()->bounded(200'000, 2'500'000);
    });

    // Only the helpers that status() asks later are kept in members; this one and the next are not
    // needed again here.
    new DemoTraffic(service, options.manyConnections, options.manySites, this);
    new DemoSupport(service, this);
    m_games = new DemoGames(service, options.manyApps, this);
    serveDemoLink(service);

    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    m_service.on(Endpoints::status, [this](const Request&) { return Reply::json(status()); });
    m_service.on(Endpoints::profiles, [this](const Request&) { return Reply::json(profiles()); });
    m_service.on(Endpoints::probe, [this](const Request&) {
        Reply r = Reply::json(probe());
        r.delayMs = 800;
        return r;
    });
    m_service.on(Endpoints::settings, [this](const Request&) { return Reply::json(toJson(m_settings)); });
    m_service.on(Endpoints::settingsWrite, [this](const Request& r) {
        const QJsonObject incoming = QJsonDocument::fromJson(r.body).object();
        // The proxy screen writes only its block; the model's writes carry everything else.
        const QString lan = QStringLiteral("lanProxy");
        // A write of the proxy block alone is laid over the stored record, while any other write
        // replaces the record and keeps the stored block unless it brings its own. So
        // {"lanProxy":...} leaves killSwitch as it was, but {"killSwitch":false} drops every other
        // key except lanProxy.
        QJsonObject next = incoming.size() == 1 && incoming.contains(lan) ? m_settings : incoming;
        next[lan] = incoming.contains(lan) ? incoming.value(lan) : m_settings.value(lan);
        // When neither side has the block, the key must not appear in the record at all.
        if (next.value(lan).isUndefined())
            next.remove(lan);
        // An empty or unreadable body changes nothing; the reply then simply repeats the current
        // settings.
        if (!incoming.isEmpty())
            m_settings = next;
        return Reply::json(toJson(m_settings));
    });
    m_service.on(Endpoints::policy, Reply::json(R"({"version":3,"userSet":[]})"));
    m_service.on(Endpoints::policyReset, Reply::json(R"({"version":3,"userSet":[]})"));
    m_service.on(Endpoints::notices, Reply::json(R"({"notices":[]})"));
    m_service.on(Endpoints::connect, [this](const Request& r) { return connectTo(nameOf(r.body)); });
    // The account's web cabinet: the page the client asked for.
    m_service.on(Endpoints::cabinetLink, [](const Request& r) {
        // Takes everything after the first "=", further "=" signs included: a path ending in
        // "?to=a=b" gives "a=b". A path without one gives an empty string, and the link ends at
        // "cabinet/".
        const QString to = r.path.section(u'=', 1);
        return Reply::json(toJson(
            QJsonObject{{QStringLiteral("url"), QStringLiteral("https://quib.example/cabinet/") + to}}));
    });
    m_service.on(Endpoints::disconnect, [this](const Request&) {
        disconnectNow();
        return Reply::json(R"({"ok":true})");
    });
    // The tunnel goes down before the login is dropped, so no status can show a logged-out client
    // that is still connected. Deleting the account does the same.
    m_service.on(Endpoints::logout, [this](const Request&) {
        disconnectNow();
        m_loggedIn = false;
        return Reply::json(R"({"loggedIn":false})");
    });
    m_service.on(Endpoints::accountDelete, [this](const Request&) {
        disconnectNow();
        m_loggedIn = false;
        return Reply::json(R"({"deleted":true})");
    });
    serveLogins();
    // The getter returns a reference, not a copy, so what the helper writes lands in m_settings
    // and pqAsked() sees it at once.
    m_settingsScreens = new DemoSettingsScreens(
        service, [this]() -> QJsonObject& { return m_settings; }, this);
    m_notices = new DemoNotices(m_service, options, this);

    // Status is left out of the errors, so the client still learns the state of the service while
    // its other requests fail with 500.
    if (options.serviceErrors)
        m_service.setOverride([](const Request& r) -> std::optional<Reply> {
            if (r.route() == u"/api/status")
                return std::nullopt;
            return Reply::json(
                R"({"error":"Внутренняя ошибка службы QUIB. Перезапустите компьютер или напишите в поддержку."})",
                500);
        });
    // Lets the first status already report the trouble, with no connect made: 1 failed try of 3
    // for "retrying", 3 of 3 for "failed".
    if (options.postQuantum == u"retrying")
        m_pqFails = 1;
    else if (options.postQuantum == u"failed")
        m_pqFails = pqTries;
    // Starts in the final state without walking through the steps. m_pick stays empty, so it looks
    // like an automatic connect to the first server.
    if (options.connected) {
        m_profile = m_servers.first().first;
        goUp();
    }
}

// Shared by every way in, so each leaves the same m_loggedIn behind. The QR poll calls it for that
// effect alone and sends a reply of its own.
FakeService::Reply DemoService::logIn()
{
    m_loggedIn = true;
    return FakeService::Reply::json(R"({"loggedIn":true,"device":"Demo"})");
}

void DemoService::serveLogins()
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    // A missing field reads as an empty string, so a login with only a key is not refused for its
    // absent password.
    const auto field = [](const Request& r, const char* name) {
        return QJsonDocument::fromJson(r.body).object().value(QLatin1String(name)).toString();
    };
    m_service.on(Endpoints::login, [this, field](const Request& r) {
        if (field(r, "password") == u"wrong" || field(r, "key") == u"wrong")
            return Reply::json(R"({"loggedIn":false})");
        return logIn();
    });
    m_service.on(Endpoints::codeRequest, [](const Request&) { return Reply::json(R"({"retryAfter":60})"); });
    m_service.on(Endpoints::codeVerify, [this, field](const Request& r) {
        if (field(r, "code") != demoCode)
            return Reply::json(R"({"loggedIn":false,"error":"Код не подошёл"})");
        return logIn();
    });
    m_service.on(Endpoints::deviceLoginStart, [this](const Request&) {
        m_devicePolls = 0;
        // Each start gives a new code, since the counter grows after use: first QB-4127, then
        // QB-4134. The poll count starts again with it.
        const QString code = QStringLiteral("QB-%1").arg(4127 + 7 * m_deviceCodes++);
        return Reply::json(
            toJson(QJsonObject{{QStringLiteral("code"), code},
                               {QStringLiteral("url"), QStringLiteral("https://quib.example/tv?c=") + code},
                               {QStringLiteral("expiresIn"), 600},
                               {QStringLiteral("interval"), 4}}));
    });
    m_service.on(Endpoints::deviceLoginPoll, [this](const Request&) {
        // Polls 1 and 2 are pending and poll 3 logs in. The count is reset only by a new start, so
        // later polls of the same login succeed too.
        if (++m_devicePolls < 3)
            return Reply::json(R"({"pending":true})");
        logIn();
        return Reply::json(R"({"loggedIn":true})");
    });
    // Hands out the words only; m_loggedIn does not change until one of the logins is used.
    m_service.on(Endpoints::signupAnonymous, [](const Request&) {
        return Reply::json(toJson(QJsonObject{{QStringLiteral("words"), demoWords}}));
    });
    // m_profile outlives a disconnect and is set before the tunnel is up, so the state has to be
    // checked as well. A connect to "own:42" passes through connectTo() unchanged, which is the
    // form the own servers compare with.
    serveDemoOwnServers(
        m_service, [this] { return m_state == u"connected" ? m_profile : QString(); }, m_options.ownDown);
}

// m_service is a plain reference and would dangle if the fake went first, so only the QPointer,
// which turns null by then, may be used here. The routes go before the child objects, which are
// deleted after this body.
DemoService::~DemoService()
{
    if (m_serviceAlive) {
        m_serviceAlive->clearRoutes();
        m_serviceAlive->setOverride({});
    }
}

bool DemoService::pqAsked() const
{
    return m_settings.value(QStringLiteral("tunnel")).toObject().value(QStringLiteral("pq")).toBool();
}

// Fields appear only in the states they belong to: counters, start time and ping need a tunnel
// that is up, the profile and pick anything but offline, the subscription a login.
QByteArray DemoService::status() const
{
    QJsonObject o;
    const bool up = m_state == u"connected";
    o[QStringLiteral("connected")] = up;
    o[QStringLiteral("killSwitch")] = m_settings.value(QStringLiteral("killSwitch")).toBool(true);
    o[QStringLiteral("loggedIn")] = m_loggedIn;
    o[QStringLiteral("telemetry")] = !m_settingsScreens || m_settingsScreens->telemetry();
    o[QStringLiteral("version")] =
        m_options.updateRequired ? QStringLiteral("2.4.1-demo") : QStringLiteral("2.6.0-demo");
    o[QStringLiteral("state")] = m_state;
    if (pqAsked()) {
        o[QStringLiteral("pqMode")] = true;
        // With "missing" the tunnel does come up, but this reads false although the mode was asked
        // for.
        o[QStringLiteral("postQuantum")] = up && m_options.postQuantum != u"missing";
        // The reason is given only while offline; once a new connect is under way, its state is
        // shown instead.
        if (m_pqFails > 0 && m_state == u"offline") {
            o[QStringLiteral("reason")] = QStringLiteral("pq_unavailable");
            o[QStringLiteral("pqFails")] = m_pqFails;
            o[QStringLiteral("pqTries")] = pqTries;
        }
    }
    if (!m_profile.isEmpty() && m_state != u"offline")
        o[QStringLiteral("profile")] = m_profile;
    if (!m_pick.isEmpty() && m_state != u"offline")
        o[QStringLiteral("pick")] = m_pick;
    if (up) {
        // The cast is needed because QJsonValue has no constructor for quint64 and the call would
        // be ambiguous.
        o[QStringLiteral("up")] = qint64(m_up);
        o[QStringLiteral("down")] = qint64(m_down);
        o[QStringLiteral("since")] = m_since;
        o[QStringLiteral("pingMs")] = 38;
        if (m_options.specialMode) {
            o[QStringLiteral("whitelist")] = true;
            // Only the year and month are used, to get the first day of next month. addMonths()
            // shortens the day where needed, so 31 January gives February and not March.
            const QDate next = QDate::currentDate().addMonths(1);
            o[QStringLiteral("special")] = QJsonObject{
                {QStringLiteral("usedBytes"), qint64(3'650'000'000)},
                {QStringLiteral("limitBytes"), qint64(10) << 30},
                {QStringLiteral("resetsAt"),
                 QDateTime(QDate(next.year(), next.month(), 1), QTime(0, 0), Qt::UTC).toString(Qt::ISODate)}};
        }
    }
    if (m_loggedIn) {
        o[QStringLiteral("email")] = QStringLiteral("demo@example.org");
        o[QStringLiteral("emailKnown")] = true;
        o[QStringLiteral("subscription")] = QJsonObject{
            {QStringLiteral("name"), QStringLiteral("Годовая подписка")},
            {QStringLiteral("id"), QStringLiteral("QB-204-118")},
            {QStringLiteral("expire"), QStringLiteral("2027-06-30T00:00:00Z")},
            {QStringLiteral("avatarEmoji"), QStringLiteral("🦊")},
            {QStringLiteral("updated"), QStringLiteral("1")},
        };
    }
    if (m_notices)
        m_notices->addTo(o);
    if (m_games)
        m_games->addTo(o, up);
    return toJson(o);
}

// The three remainders vary the fields independently, so the list shows many mixes: server 0 is
// awg, udp and masked, server 1 is vless, tcp and unmasked, server 3 is awg over tcp.
QByteArray DemoService::profiles() const
{
    QJsonArray list;
    int i = 0;
    for (const auto& [name, address] : m_servers) {
        list.append(QJsonObject{
            {QStringLiteral("name"), name},
            {QStringLiteral("protocol"), i % 3 == 0 ? QStringLiteral("awg") : QStringLiteral("vless")},
            {QStringLiteral("transport"), i % 2 == 0 ? QStringLiteral("udp") : QStringLiteral("tcp")},
            {QStringLiteral("address"), address},
            {QStringLiteral("port"), 443},
            {QStringLiteral("masked"), i % 4 == 0},
        });
        ++i;
    }
    return toJson(QJsonObject{{QStringLiteral("profiles"), list}});
}

QByteArray DemoService::probe() const
{
    QJsonArray results;
    int i = 0;
    for (const auto& server : m_servers) {
        QJsonObject r{{QStringLiteral("name"), server.first}};
        // In the usual list of 30 this fails servers 7, 18 and 29. The others get figures worked
        // out from their position, the same on every probe: rtt lies between 25 and 254, and
        // server 8 gets 25 + 296 % 230 = 91.
        if (i % 11 == 7) {
            r[QStringLiteral("error")] = QStringLiteral("timeout");
        } else {
            r[QStringLiteral("rtt")] = 25 + (i * 37) % 230;
            r[QStringLiteral("jitter")] = 2 + i % 9;
            r[QStringLiteral("ttfb")] = 80 + (i * 53) % 400;
            r[QStringLiteral("status")] = 200;
        }
        results.append(r);
        ++i;
    }
    return toJson(QJsonObject{{QStringLiteral("results"), results}});
}

// Checks the failing states first; both error replies leave m_state, m_pick and m_profile
// untouched. On success it only starts the walk, so the "ok" means accepted, not connected.
FakeService::Reply DemoService::connectTo(const QString& name)
{
    using Reply = FakeService::Reply;
    m_pqFails = 0;
    if (m_options.connectFails)
        return Reply::json(R"({"error":"Не удалось подключиться","reason":"handshake_timeout"})", 502);
    // "on" and "missing" connect as usual. Switching the mode off in the settings makes pqAsked()
    // false, and the connect then goes through as well.
    if (pqAsked() && !m_options.postQuantum.isEmpty() && m_options.postQuantum != u"on" &&
        m_options.postQuantum != u"missing") {
        // The service tries post-quantum set-up by itself; the status tells how far it got.
        m_pqFails = m_options.postQuantum == u"failed" ? pqTries : 1;
        return Reply::json(R"({"error":"Квантовая защита сейчас недоступна","reason":"pq_unavailable"})",
                           503);
    }
    m_pick = name;
    m_profile = name.isEmpty() ? m_servers.first().first : name;
    // A country runs on its first server; the flag in the name tells the country.
    if (name.startsWith(QLatin1String("country:"))) {
        // "country:" is 8 characters long, so "country:de" gives "DE" and picks Frankfurt, the
        // first German server. If no server matches, m_profile keeps the text that was asked for.
        const QString code = name.mid(8).toUpper();
        for (const auto& [server, address] : m_servers) {
            if (countryCode(server).value_or(QString()).toUpper() == code) {
                m_profile = server;
                break;
            }
        }
    }
    m_state = QStringLiteral("preparing");
    // Starting a running timer restarts it, so a second connect begins the walk again with a full
    // first step.
    m_steps.start(m_stepMs);
    return Reply::json(R"({"ok":true})");
}

// Also cancels a connect under way by stopping m_steps. m_profile and m_pick keep their values,
// which status() hides while offline.
void DemoService::disconnectNow()
{
    m_steps.stop();
    m_traffic.stop();
    m_state = QStringLiteral("offline");
    m_up = m_down = 0;
    m_pqFails = 0;
}

void DemoService::advance()
{
    if (m_state == u"preparing") {
        m_state = QStringLiteral("connecting");
        m_steps.start(m_stepMs);
    } else if (m_state == u"connecting") {
        m_state = QStringLiteral("verifying");
        m_steps.start(m_stepMs);
    } else if (m_state == u"verifying") {
        goUp();
    }
}

// Reached from the last step and from a connected start. The state and the start time are set
// together, since status() sends both as soon as the state reads "connected".
void DemoService::goUp()
{
    m_state = QStringLiteral("connected");
    m_since = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    m_traffic.start();
}
