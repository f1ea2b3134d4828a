/*
 * Reads QR texts through the camera module; without it, none.
 */
#include "qrtexts.h"

#include "camera/cameramodule.h"

QStringList qrTexts(const QImage& image)
{
    const QuibCameraModuleApi* module = CameraModule::api();
    return module ? module->qrTexts(image) : QStringList();
}
