// The overlay on arbitrary bytes: the first byte picks its decision on a status reply or
// the status address built from a QUIB_API value.

#include "overlay/pingdecision.h"
#include "overlay/statuspoller.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        const QJsonDocument doc = QJsonDocument::fromJson(rest);
        const std::optional<QJsonObject> reply = doc.isObject() ? std::optional(doc.object()) : std::nullopt;
        const overlay::PingDecision decision = overlay::decidePing(reply);
        if (!decision.visible && !decision.text.isEmpty())
            std::abort();
    } else {
        // The address names host and port only: the token never goes to another path.
        const overlay::StatusPoller poller(QString::fromUtf8(rest), QStringLiteral("/nonexistent"));
        const QUrl url = poller.statusUrl();
        if (!url.isEmpty() &&
            (url.path() != QStringLiteral("/api/status") || url.scheme() != QStringLiteral("http")))
            std::abort();
    }
    return 0;
}
