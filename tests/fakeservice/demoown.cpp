/*
 * Registers one route that builds its answer anew on each request, so the states follow the
 * tunnel. The profile callback is asked each time, while `down` is fixed when the route is set up.
 */
#include "demoown.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void serveDemoOwnServers(FakeService& service, std::function<QString()> profile, bool down)
{
    service.on(Endpoints::own, [profile, down](const FakeService::Request&) {
        const QString current = profile();
        // Holds `current` by reference, which works because it is called only inside this handler.
        // `down` is tested first, so it wins even for the server in use. With the profile
        // "own:42", id 42 reads "connected" and id 7 reads "ready".
        const auto state = [&current, down](int id, const char* otherwise) {
            if (down)
                return QStringLiteral("down");
            return current == QStringLiteral("own:%1").arg(id) ? QStringLiteral("connected")
                                                               : QString::fromLatin1(otherwise);
        };
        // The two entries differ in their optional fields: this one has a flag in its name, a pin
        // and a proxy, the next one a separate country code and none of those.
        QJsonObject frankfurt{
            {QStringLiteral("nodeId"), 42},
            {QStringLiteral("name"), QStringLiteral("🇩🇪 Франкфурт, мой")},
            {QStringLiteral("host"), QStringLiteral("203.0.113.42")},
            {QStringLiteral("protocols"),
             QJsonArray{QStringLiteral("VLESS Reality"), QStringLiteral("AmneziaWG")}},
            {QStringLiteral("state"), state(42, "ready")},
            {QStringLiteral("pinned"), true},
            {QStringLiteral("socks"),
             QJsonObject{{QStringLiteral("host"), QStringLiteral("203.0.113.42")},
                         {QStringLiteral("port"), 1080},
                         {QStringLiteral("user"), QStringLiteral("quib")},
                         {QStringLiteral("password"), QStringLiteral("demo-socks-pass")}}},
        };
        QJsonObject dacha{
            {QStringLiteral("nodeId"), 7},
            {QStringLiteral("name"), QStringLiteral("Дача")},
            {QStringLiteral("country"), QStringLiteral("nl")},
            {QStringLiteral("host"), QStringLiteral("198.51.100.7")},
            {QStringLiteral("protocols"), QJsonArray{QStringLiteral("AmneziaWG")}},
            {QStringLiteral("state"), state(7, "ready")},
        };
        const QJsonObject body{{QStringLiteral("servers"), QJsonArray{frankfurt, dacha}}};
        return FakeService::Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
    });
}
