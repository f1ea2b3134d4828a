/*
 * Gives out the source of pictures: what an installed factory makes, else a source that forwards
 * to the camera module's function table. The module calls back a static function with the source
 * as context, and that function emits the image as the frame signal.
 */
#include "framesource.h"

#include "camera/cameramodule.h"

namespace {
FrameSource::Factory& installed()
{
    static FrameSource::Factory factory;
    return factory;
}

// The default camera, through the camera module; without the module it finds no device.
class ModuleFrameSource final : public FrameSource
{
public:
    ~ModuleFrameSource() override
    {
        if (m_camera)
            m_module->close(m_camera);
    }

    bool open() override
    {
        // A second open() keeps the camera already held; after a failed one m_camera is still
        // null, so the next call tries again.
        if (!m_camera) {
            m_module = CameraModule::api();
            if (m_module)
                m_camera = m_module->openCamera(&ModuleFrameSource::deliver, this);
        }
        return m_camera != nullptr;
    }
    void start() override
    {
        if (m_camera)
            m_module->start(m_camera);
    }
    void stop() override
    {
        if (m_camera)
            m_module->stop(m_camera);
    }
    // m_camera can be set only through a loaded module, so testing it alone also guards m_module.
    bool running() const override { return m_camera && m_module->running(m_camera); }

private:
    static void deliver(void* source, const QImage& image)
    {
        Q_EMIT static_cast<ModuleFrameSource*>(source)->frame(image);
    }

    const QuibCameraModuleApi* m_module = nullptr;
    void* m_camera = nullptr;
};
} // namespace

std::unique_ptr<FrameSource> FrameSource::create()
{
    if (installed())
        return installed()();
    return std::make_unique<ModuleFrameSource>();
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
