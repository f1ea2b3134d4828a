#pragma once
// The camera chain (capture through Qt Multimedia, QR recognition with ZXing) is a module
// of its own, loaded the first time the scanner wants it: a run that never scans never
// maps it. When it is missing or will not load, the scanner behaves as on a computer
// without a camera.

#include "camera/cameramoduleapi.h"

#include <QString>

#include <optional>

namespace CameraModule {

// The module's functions, loaded on the first call; null when it could not be loaded.
const QuibCameraModuleApi* api();

// Tests load the module from another file (a missing one: no module) on the next call;
// none goes back to the usual places.
void setPathForTesting(std::optional<QString> path);

} // namespace CameraModule
