/*
 * Answers the games and apps requests of the fake service from fixed tables, building the JSON
 * afresh for each reply. The constructor registers the handlers; the two that change something set
 * m_enabled or m_direct and reply with the full list, so the client sees its change at once.
 * addTo() reads the same m_enabled to decide whether a status report gets a game part. Most
 * handlers capture this, so the object has to live as long as the service may call them.
 */
#include "demogames.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

namespace {

struct DemoGame
{
    const char* id;
    const char* name;
    QStringList countries;
    // The first three go out as keys of the catalog entry, and only when true; installed and icon
    // put the id into separate lists instead.
    bool direct, p2p, other, installed, icon;
};

const QList<DemoGame>& catalog()
{
    static const QList<DemoGame> list = {
        {"arena", "Arena Tactics", {"de", "nl", "se", "fi"}, false, false, false, true, true},
        {"skyracers", "Sky Racers", {"us", "jp"}, false, false, false, true, true},
        {"tanks", "Танковый рейд", {"ru"}, true, false, false, true, true},
        {"duel", "Duel Masters", {}, false, true, false, true, false},
        {"farm", "Ферма онлайн", {}, false, false, true, true, true},
        {"north", "Northwind Odyssey", {"gb", "fr"}, false, false, false, false, true},
    };
    return list;
}

// An id from the catalog. addTo() reports the same game by its name, so the two have to change
// together.
const QString running = QStringLiteral("arena");

struct DemoApp
{
    const char* id;
    const char* name;
    const char* kind; // empty: the key is left out
    const char* note;
    bool icon, running;
};

// The order here is the order of the reply, and the number of entries decides where apps() starts
// its made-up ones. The app icon handler and the starting set of m_direct name some of these ids
// literally.
const QList<DemoApp>& appList()
{
    static const QList<DemoApp> list = {
        {"org.example.browser", "Orbit Browser", "browser", "", true, true},
        {"org.example.webview", "Lynx Web", "browser", "", true, false},
        {"org.example.chat", "Chatter", "messenger", "звонки идут напрямую", true, true},
        {"org.example.mail", "Почта Плюс", "messenger", "", false, false},
        {"org.example.launcher", "Game Launcher", "game", "", true, false},
        {"org.example.music", "Music Box", "media", "", true, true},
        {"org.example.video", "Видеоплеер", "media", "", true, false},
        {"org.example.code", "Code Studio", "dev", "", true, false},
        {"org.example.shell", "Terminal", "dev", "", false, true},
        {"org.example.notes", "Заметки", "", "", true, false},
        {"org.example.torrent", "Share Client", "running", "", true, true},
        {"broker.terminal", "Терминал брокера", "trading", "готовый путь QUIB", true, false},
        {"broker.exchange", "Биржевой терминал", "trading", "", true, false},
    };
    return list;
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QStringList strings(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& x : v.toArray())
        out.append(x.toString());
    return out;
}

QString idOf(const FakeService::Request& r)
{
    return QUrlQuery(r.path.section(u'?', 1)).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
}

} // namespace

// Gives the same picture for the same id and size: hash byte 0 sets the hue, byte 1 the saturation
// and byte 2 the shape. Measures are fractions of width and height, so a picture that is not
// square is stretched, not cropped.
QByteArray DemoGames::iconPng(const QString& id, int width, int height)
{
    // A colour and a mark picked from the id, so every icon looks its own.
    const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5);
    // Scales the byte to a hue of 0 to 359, as in 128 * 359 / 255 = 180, and keeps the saturation
    // between 150 and 229 so that no icon turns grey.
    const QColor base = QColor::fromHsv(quint8(hash.at(0)) * 359 / 255, 150 + quint8(hash.at(1)) % 80, 200);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the rounded plate are not
    // painted later.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, width, height);
        fill.setColorAt(0, base.lighter(130));
        fill.setColorAt(1, base.darker(130));
        QPainterPath plate;
        plate.addRoundedRect(QRectF(0, 0, width, height), width * 0.22, height * 0.22);
        p.fillPath(plate, fill);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        // Centred, as 0.28 + 0.44 + 0.28 = 1: at 64 pixels it runs from about 18 to 46.
        const QRectF mark(width * 0.28, height * 0.28, width * 0.44, height * 0.44);
        switch (quint8(hash.at(2)) % 3) {
        case 0:
            p.drawEllipse(mark);
            break;
        case 1:
            p.drawRoundedRect(mark, width * 0.08, height * 0.08);
            break;
        default:
            p.drawPolygon(
                QPolygonF{QPointF(mark.center().x(), mark.top()), mark.bottomRight(), mark.bottomLeft()});
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

DemoGames::DemoGames(FakeService& service, int appCount, QObject* parent)
    : QObject(parent), m_service(service), m_appCount(appCount)
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    m_direct = {QStringLiteral("broker.terminal"), QStringLiteral("broker.exchange")};

    m_service.on(Endpoints::games, [this](const Request& r) {
        Reply reply = Reply::json(games());
        // A rescan takes a moment.
        if (r.path.contains(QStringLiteral("refresh=1")))
            reply.delayMs = 900;
        return reply;
    });
    m_service.on(Endpoints::gamesSwitch, [this](const Request& r) {
        // A body that is not JSON or has no boolean here reads as false and turns game mode off.
        m_enabled = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("enabled")).toBool();
        return Reply::json(games());
    });
    m_service.on(Endpoints::gameIcon, [](const Request& r) {
        Reply reply = Reply::json(iconPng(idOf(r), 64, 64));
        reply.contentType = "image/png";
        return reply;
    });

    m_service.on(Endpoints::apps, [this](const Request& r) {
        Reply reply = Reply::json(apps());
        if (r.path.contains(QStringLiteral("refresh=1")))
            reply.delayMs = 600;
        return reply;
    });
    m_service.on(Endpoints::appsWrite, [this](const Request& r) {
        const QStringList ids =
            strings(QJsonDocument::fromJson(r.body).object().value(QStringLiteral("direct")));
        // The new list replaces the old one whole: an id left out is no longer direct, and an id
        // is kept even if no app has it.
        m_direct = QSet<QString>(ids.begin(), ids.end());
        return Reply::json(apps());
    });
    m_service.on(Endpoints::appIcon, [](const Request& r) {
        const QString id = idOf(r);
        // One icon the service lists but cannot hand out, and one that is not square.
        if (id == QStringLiteral("org.example.webview"))
            return Reply::json(R"({"error":"no icon"})", 404);
        const bool wide = id == QStringLiteral("org.example.video");
        Reply reply = Reply::json(iconPng(id, 64, wide ? 40 : 64));
        reply.contentType = "image/png";
        return reply;
    });
}

// Sends the catalog in full whether or not game mode is on; only the keys added at the end depend
// on m_enabled.
QByteArray DemoGames::games() const
{
    QJsonArray list, installed, icons;
    for (const DemoGame& g : catalog()) {
        QJsonObject o{{QStringLiteral("id"), QString::fromLatin1(g.id)},
                      {QStringLiteral("name"), QString::fromUtf8(g.name)}};
        if (!g.countries.isEmpty())
            o[QStringLiteral("countries")] = QJsonArray::fromStringList(g.countries);
        if (g.direct)
            o[QStringLiteral("direct")] = true;
        if (g.p2p)
            o[QStringLiteral("p2p")] = true;
        if (g.other)
            o[QStringLiteral("other")] = true;
        list.append(o);
        if (g.installed)
            installed.append(QString::fromLatin1(g.id));
        if (g.icon)
            icons.append(QString::fromLatin1(g.id));
    }
    QJsonObject o{{QStringLiteral("enabled"), m_enabled},
                  {QStringLiteral("catalog"), list},
                  {QStringLiteral("installed"), installed},
                  {QStringLiteral("icons"), icons},
                  {QStringLiteral("available"), QJsonArray{"de", "nl", "fi", "se", "us", "gb", "fr", "jp"}}};
    if (m_enabled) {
        o[QStringLiteral("running")] = QJsonArray{running};
        // The same countries as the arena entry in the catalog; nothing ties the two lists
        // together, so a change to one has to be repeated in the other.
        o[QStringLiteral("countries")] = QJsonArray{"de", "nl", "se", "fi"};
        o[QStringLiteral("node")] = QStringLiteral("de1.example.net");
        o[QStringLiteral("nodeCountry")] = QStringLiteral("Германия");
        o[QStringLiteral("near")] = true;
    }
    return compact(o);
}

QByteArray DemoGames::apps() const
{
    QJsonArray list;
    for (const DemoApp& a : appList()) {
        // direct follows what the client last wrote, while auto depends on the kind alone, so a
        // trading app keeps auto true even after it leaves m_direct.
        QJsonObject o{{QStringLiteral("id"), QString::fromLatin1(a.id)},
                      {QStringLiteral("name"), QString::fromUtf8(a.name)},
                      {QStringLiteral("icon"), a.icon},
                      {QStringLiteral("running"), a.running},
                      {QStringLiteral("direct"), m_direct.contains(QString::fromLatin1(a.id))},
                      {QStringLiteral("auto"), QString::fromLatin1(a.kind) == QStringLiteral("trading")}};
        if (*a.kind)
            o[QStringLiteral("kind")] = QString::fromLatin1(a.kind);
        if (*a.note)
            o[QStringLiteral("note")] = QString::fromUtf8(a.note);
        list.append(o);
    }
    static const char* const first[] = {"Nova",  "Swift", "Pixel", "Cloud",
                                        "Север", "Лента", "Orbit", "Карта"};
    static const char* const second[] = {"Notes", "Player", "Reader", "Chat", "Mail",
                                         "Draw",  "Sync",   "Books",  "Фото"};
    static const char* const kinds[] = {"browser", "messenger", "media", "dev", "game", ""};
    const int firstCount = int(std::size(first)), secondCount = int(std::size(second));
    // m_appCount is the length of the whole list, not of the made-up part: with 13 fixed apps, 300
    // adds 287, and 13 or less adds none.
    for (int i = int(list.size()); i < m_appCount; ++i) {
        const QString id = QStringLiteral("org.example.app%1").arg(i);
        // The first word changes with each app, the second after every eight: i = 13 gives
        // first[5] and second[1], "Лента Player".
        QString name = QString::fromUtf8(first[i % firstCount]) + u' ' +
                       QString::fromUtf8(second[(i / firstCount) % secondCount]);
        // The 72 pairs are used up at i = 71, so i = 72 starts again as "Nova Notes 2"; the number
        // keeps the names apart.
        if (const int round = i / (firstCount * secondCount); round > 0)
            name += u' ' + QString::number(round + 1);
        QJsonObject o{{QStringLiteral("id"), id},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("icon"), i % 9 != 0},
                      {QStringLiteral("running"), i % 4 == 0},
                      {QStringLiteral("direct"), m_direct.contains(id)},
                      {QStringLiteral("auto"), false}};
        if (const char* kind = kinds[i % std::size(kinds)]; *kind)
            o[QStringLiteral("kind")] = QString::fromLatin1(kind);
        list.append(o);
    }
    return compact(QJsonObject{{QStringLiteral("apps"), list}, {QStringLiteral("active"), true}});
}

// Const for callers, yet a call while connected advances m_tick, so the figures change from one
// report to the next.
void DemoGames::addTo(QJsonObject& status, bool connected) const
{
    if (!m_enabled)
        return;
    QJsonObject game{{QStringLiteral("running"), QJsonArray{QStringLiteral("Arena Tactics")}}};
    if (connected) {
        // The ping wanders a little; now and then a jump and a lost packet.
        const int step = ++m_tick;
        const bool jump = step % 7 == 0;
        // Stays within 31 to 39: step 1 gives 31 + 5 = 36 with a jitter of 3, and step 7, a jump,
        // gives 31 + 35 % 9 = 39 with a jitter of 18.
        game[QStringLiteral("rttMs")] = 31 + (step * 5) % 9;
        game[QStringLiteral("jitterMs")] = jump ? 18 : 2 + step % 4;
        game[QStringLiteral("lost")] = jump ? 1 : 0;
        game[QStringLiteral("samples")] = 40;
        game[QStringLiteral("local")] = jump;
    }
    status[QStringLiteral("game")] = game;
}
