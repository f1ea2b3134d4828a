/*
 * Plays the service side of a device login from a fixed table of codes. deviceFor() decides which
 * codes exist for both the info and the approve handler, and the approve handler also remembers
 * the codes already let in. Asking for info changes nothing and still works after an approval.
 */
#include "demolink.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString codeOf(const FakeService::Request& r)
{
    return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("code")).toString();
}

// An empty object means an unknown code. A device without a name still has its keys, so it counts
// as known.
QJsonObject deviceFor(const QString& code)
{
    if (code == u"ABCD-2345")
        return {{"device_name", QStringLiteral("Гостиная")}, {"device_type", "tv"}, {"country", "de"}};
    if (code == u"PHON-E777")
        return {{"device_name", QStringLiteral("Pixel Ани")}, {"device_type", "android"}};
    if (code == u"NONA-ME00")
        return {{"device_name", ""}, {"device_type", "ios"}, {"country", "fr"}};
    if (code == u"OLDC-0DE5")
        return {
            {"device_name", QStringLiteral("Старый ноутбук")}, {"device_type", "windows"}, {"country", "ru"}};
    return {};
}

} // namespace

void serveDemoLink(FakeService& service)
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    service.on(Endpoints::siteHosts, Reply::json(R"({"hosts":["quib.example","Link.QUIB.example.org"]})"));
    service.on(Endpoints::deviceLoginInfo, [](const Request& r) {
        const QJsonObject device = deviceFor(codeOf(r));
        if (device.isEmpty())
            return Reply::json(
                compact({{"error", QStringLiteral("Код не найден — проверьте его на экране устройства.")}}),
                404);
        return Reply::json(compact(device));
    });
    // Shared because this function returns while the handler lives on; the captured pointer keeps
    // the set alive.
    auto approved = std::make_shared<QSet<QString>>();
    service.on(Endpoints::deviceLoginApprove, [approved](const Request& r) {
        const QString code = codeOf(r);
        // Comes first because deviceFor() knows this code too, so the check below would let it
        // through.
        if (code == u"OLDC-0DE5")
            return Reply::json(
                compact({{"error", QStringLiteral("Код устарел — попросите новый на устройстве.")}}), 410);
        if (deviceFor(code).isEmpty() || approved->contains(code))
            return Reply::json(
                compact({{"error", QStringLiteral("Код не найден — проверьте его на экране устройства.")}}),
                404);
        approved->insert(code);
        return Reply::json(R"({"ok":true})");
    });
}
