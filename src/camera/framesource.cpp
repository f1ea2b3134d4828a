#include "framesource.h"

#include "camera/qtcamerasource.h"

namespace {
FrameSource::Factory& installed()
{
    static FrameSource::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<FrameSource> FrameSource::create()
{
    if (installed())
        return installed()();
    return std::make_unique<QtCameraSource>();
}

void FrameSource::setFactory(Factory factory)
{
    installed() = std::move(factory);
}

bool FedFrameSource::feed(const QImage& image)
{
    if (!m_running)
        return false;
    Q_EMIT frame(image);
    return true;
}
