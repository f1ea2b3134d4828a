#include "cameramodule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>
#include <optional>

namespace {
// The recogniser asks from the camera thread, the screens from the main thread.
struct CameraModuleState
{
    std::mutex lock;
    std::optional<QString> testPath;
    bool tried = false;
    const QuibCameraModuleApi* api = nullptr;
};

CameraModuleState& cameraModuleState()
{
    static CameraModuleState state;
    return state;
}

// Beside the program first (where an installed client keeps it), then where this build
// put it (the tests and benchmarks run from other folders of the build tree).
QStringList cameraModuleCandidates()
{
    if (cameraModuleState().testPath)
        return {*cameraModuleState().testPath};
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                     QFileInfo(QStringLiteral(QUIB_CAMERA_MODULE)).fileName();
    paths << QStringLiteral(QUIB_CAMERA_MODULE);
    return paths;
}

const QuibCameraModuleApi* loadCameraModule()
{
    QString why;
    for (const QString& path : cameraModuleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        // A loaded library stays when its QLibrary goes: recognitions may still be under
        // way when a sheet closes.
        QLibrary library(path);
        const auto entry = reinterpret_cast<QuibCameraModuleEntry>(library.resolve("quibCameraModule"));
        const QuibCameraModuleApi* api = entry ? entry() : nullptr;
        if (api && api->version == quibCameraModuleVersion)
            return api;
        why = entry ? QStringLiteral("%1: another version").arg(path) : library.errorString();
    }
    qWarning("camera module not loaded, the scanner works as without a camera: %s",
             qPrintable(why.isEmpty() ? QStringLiteral("not found") : why));
    return nullptr;
}
} // namespace

const QuibCameraModuleApi* CameraModule::api()
{
    CameraModuleState& state = cameraModuleState();
    const std::lock_guard<std::mutex> hold(state.lock);
    if (!state.tried) {
        state.tried = true;
        state.api = loadCameraModule();
    }
    return state.api;
}

void CameraModule::setPathForTesting(std::optional<QString> path)
{
    CameraModuleState& state = cameraModuleState();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.testPath = std::move(path);
    state.tried = false;
    state.api = nullptr;
}
