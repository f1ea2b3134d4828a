// The module's entry: the camera and the QR recogniser behind plain functions.

#include "camera/cameramoduleapi.h"
#include "qtcamera.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QtGlobal>

#include <ZXing/ReadBarcode.h>

namespace {
bool hasDefaultCamera()
{
    return !QMediaDevices::defaultVideoInput().isNull();
}

void* openDefaultCamera(QtCamera::Deliver deliver, void* context)
{
    // The unique_ptr deletes the camera when open() fails. On success the caller owns it and gives
    // it back through the table's close function.
    auto camera = std::make_unique<QtCamera>(deliver, context);
    if (!camera->open())
        return nullptr;
    return camera.release();
}

QtCamera* asCamera(void* camera)
{
    return static_cast<QtCamera*>(camera);
}

QStringList recogniseQrTexts(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view only points into gray, so gray must live until the reading is over. QImage pads
    // rows to 4 bytes, hence the explicit stride: a row 402 pixels wide takes 404 bytes.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    QStringList out;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        // Codes with a binary payload are left out, as the result holds text only.
        if (!result.isValid() || result.contentType() == ZXing::ContentType::Binary)
            continue;
        out << QString::fromStdString(result.text());
    }
    return out;
}

// The entries must keep the order of the struct's fields: start, stop and close share one type, so
// a swap would still compile.
const QuibCameraModuleApi api{
    quibCameraModuleVersion,
    hasDefaultCamera,
    openDefaultCamera,
    [](void* camera) { asCamera(camera)->start(); },
    [](void* camera) { asCamera(camera)->stop(); },
    [](void* camera) { return asCamera(camera)->running(); },
    [](void* camera) { delete asCamera(camera); },
    recogniseQrTexts,
};
} // namespace

extern "C" Q_DECL_EXPORT const QuibCameraModuleApi* quibCameraModule()
{
    return &api;
}
