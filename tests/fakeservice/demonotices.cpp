/*
 * Keeps a feed of notices in m_notices and changes it as the client dismisses, clears or reads
 * them. The constructor fills the feed and registers the handlers, which share the array with
 * feed(). The crash flag and the update part travel separately: addTo() puts them into the status
 * report, and a bug report clears the crash flag. The handlers capture this, so the object has to
 * live as long as the service may call them.
 */
#include "demonotices.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

QByteArray toJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The time is fixed when the notice is made, so notices grow older as the demo runs.
QString ago(qint64 seconds)
{
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate);
}

// Leaves out url, level and dismissed when they are empty or false, while an empty text is still
// sent.
QJsonObject notice(const QString& id, qint64 ago_, const QString& title, const QString& text,
                   const QString& url, const QString& level, bool seen, bool dismissed)
{
    QJsonObject n{{"id", id}, {"at", ago(ago_)}, {"title", title}, {"text", text}, {"seen", seen}};
    if (!url.isEmpty())
        n["url"] = url;
    if (!level.isEmpty())
        n["level"] = level;
    if (dismissed)
        n["dismissed"] = true;
    return n;
}

QStringList idsOf(const QByteArray& body)
{
    QStringList ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(body).object().value(QStringLiteral("ids")).toArray())
        ids << v.toString();
    return ids;
}

// Older notices of a long feed, one every few hours back.
void addOlder(QJsonArray& notices, int upTo)
{
    struct Kind
    {
        const char* title;
        const char* text;
        const char* url;
    };
    static const Kind kinds[] = {
        {"Новые серверы: %1", "Серверы в городе %1 уже в списке.", "https://quib.example/news"},
        {"Плановые работы: %1",
         "Ночью серверы в городе %1 перезапустятся, подключение прервётся на пару минут.",
         "https://quib.example/status"},
        {"Вход с нового устройства", "Ноутбук в городе %1. Если это были не вы, смените пароль.", ""},
        {"Подписка продлена", "Оплата прошла, спасибо, что вы с нами. Чек пришёл на почту.", ""},
        {"Скорость восстановлена", "Серверы в городе %1 снова работают в полную силу.", ""},
    };
    static const char* const cities[] = {"Франкфурт", "Амстердам", "Хельсинки", "Стокгольм", "Варшава",
                                         "Париж",     "Лондон",    "Токио",     "Алматы",    "Рига"};
    // upTo is the length of the whole feed: with the four fixed notices in place, 10000 adds 9996,
    // and 4 or less adds none.
    for (int i = int(notices.size()); i < upTo; ++i) {
        const Kind& k = kinds[i % std::size(kinds)];
        // The city moves on after each round of five kinds, so a pair of kind and city comes back
        // after 50 entries: i = 7 gives kinds[2] with cities[1], "Амстердам".
        const QString city = QString::fromUtf8(cities[(i / int(std::size(kinds))) % std::size(cities)]);
        const auto in = [&city](const char* text) {
            const QString t = QString::fromUtf8(text);
            // QString::arg() prints a warning when the text has no place for its argument, and
            // some of these texts have none.
            return t.contains(QLatin1String("%1")) ? t.arg(city) : t;
        };
        // i = 7 is 30 + 35 = 65 hours old and unread, as is each index that 7 divides. The sum is
        // done in qint64 because the seconds would overflow an int past about 119,000 entries.
        notices.append(notice(QStringLiteral("demo-old-%1").arg(i), (30 + qint64(i) * 5) * 3600, in(k.title),
                              in(k.text), QString::fromLatin1(k.url), QString(), i % 7 != 0, false));
    }
}

} // namespace

DemoNotices::DemoNotices(FakeService& service, const DemoOptions& options, QObject* parent)
    : QObject(parent), m_update(options.updateRequired), m_crashed(options.crashed)
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    // Nothing is registered in this case, so these endpoints get no handler from here.
    if (!options.notices && !options.crashed && !options.updateRequired)
        return;
    // A demo with only a crash or an update leaves the feed empty but still gets the handlers
    // below.
    if (options.notices) {
        m_notices = QJsonArray{
            notice(QStringLiteral("demo-maintenance"), 40 * 60,
                   QStringLiteral("Плановые работы в ночь на субботу"),
                   QStringLiteral("С 02:00 до 04:00 по Москве серверы в Нидерландах будут перезапускаться. "
                                  "Подключение может прерываться на пару минут."),
                   QStringLiteral("https://quib.example/status"),
                   options.importantNotice ? QStringLiteral("warn") : QString(), false, false),
            notice(QStringLiteral("demo-login"), 3 * 3600, QStringLiteral("Вход с нового устройства"),
                   QStringLiteral("Демо-ноутбук, Debian 12. Если это были не вы, смените пароль."), QString(),
                   QString(), false, false),
            notice(QStringLiteral("demo-servers"), 26 * 3600, QStringLiteral("Новые серверы в Финляндии"),
                   QStringLiteral("Хельсинки-2 и Хельсинки-3 уже в списке."),
                   QStringLiteral("https://quib.example/news/fi"), QString(), true, false),
            notice(QStringLiteral("demo-qr"), 9 * 86400, QStringLiteral("Вход по QR-коду"), QString(),
                   QString(), QString(), true, true),
        };
        addOlder(m_notices, options.manyNotices);
    }
    service.on(Endpoints::notices, [this](const Request&) { return Reply::json(feed()); });
    service.on(Endpoints::noticesDismiss, [this](const Request& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        const QStringList ids = idsOf(r.body);
        const bool undo = body.value(QStringLiteral("undo")).toBool();
        // toObject() gives a copy, so the changed object has to be assigned back through the
        // reference to reach m_notices.
        for (QJsonValueRef v : m_notices) {
            QJsonObject n = v.toObject();
            if (ids.contains(n.value(QStringLiteral("id")).toString())) {
                // An undo brings the notice back but leaves it seen.
                n["dismissed"] = !undo;
                n["seen"] = true;
                v = n;
            }
        }
        return Reply::json(R"({"ok":true})");
    });
    service.on(Endpoints::noticesClear, [this](const Request&) {
        QJsonArray kept;
        // A notice without the dismissed key reads as false and stays.
        for (const QJsonValue& v : std::as_const(m_notices))
            if (!v.toObject().value(QStringLiteral("dismissed")).toBool())
                kept.append(v);
        m_notices = kept;
        return Reply::json(R"({"ok":true})");
    });
    service.on(Endpoints::noticesSeen, [this](const Request& r) {
        const QStringList ids = idsOf(r.body);
        for (QJsonValueRef v : m_notices) {
            QJsonObject n = v.toObject();
            // An empty list means the whole feed here, unlike in the dismiss handler, where it
            // changes nothing.
            if (ids.isEmpty() || ids.contains(n.value(QStringLiteral("id")).toString())) {
                n["seen"] = true;
                v = n;
            }
        }
        return Reply::json(R"({"ok":true})");
    });
    // Every report is taken; a decline or a sent report ends the crash.
    service.on(Endpoints::bugReport, [this](const Request& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        m_crashed = false;
        // Only a sent report advances m_reports, so the first one gets QB-51871 even after a
        // decline.
        Reply reply =
            Reply::json(body.value(QStringLiteral("dismiss")).toBool()
                            ? QByteArray(R"({"sent":false})")
                            : toJson(QJsonObject{{"sent", true},
                                                 {"id", QStringLiteral("QB-%1").arg(51870 + ++m_reports)}}));
        reply.delayMs = 900;
        return reply;
    });
}

// Dismissed notices stay in the feed, marked as such, until a clear drops them.
QByteArray DemoNotices::feed() const
{
    return toJson(QJsonObject{{"notices", m_notices}});
}

void DemoNotices::addTo(QJsonObject& status) const
{
    if (m_crashed)
        status["crashed"] = true;
    // Stays for the whole run, since nothing here resets m_update. The current version is below
    // min, which fits required being true.
    if (m_update)
        status["update"] = QJsonObject{{"current", "2.4.1-demo"},
                                       {"latest", "2.6.0"},
                                       {"min", "2.5.0"},
                                       {"required", true},
                                       {"url", "https://quib.example/download"},
                                       {"note", "В 2.6 — новый протокол и быстрый выбор сервера."}};
}
