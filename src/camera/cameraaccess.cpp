/*
 * Both queries consult the installed backend and fall back separately to a granted camera: with
 * only `status` set, a request is still answered true.
 */
#include "cameraaccess.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
// Built on first use, so static initialisation order does not matter.
std::optional<CameraAccess::Backend>& installed()
{
    static std::optional<CameraAccess::Backend> backend;
    return backend;
}
} // namespace

CameraAccess::Status CameraAccess::status()
{
    // Either function may be empty, and calling an empty std::function throws.
    if (installed() && installed()->status)
        return installed()->status();
    return Status::authorized;
}

void CameraAccess::request(std::function<void(bool)> answer)
{
    if (installed() && installed()->request) {
        installed()->request(std::move(answer));
        return;
    }
    // Answered on a later turn, as a system prompt would be.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [answer = std::move(answer)] { answer(true); }, Qt::QueuedConnection);
}

void CameraAccess::setBackend(std::optional<Backend> backend)
{
    installed() = std::move(backend);
}
