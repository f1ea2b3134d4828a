#include "qtcamera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>

QtCamera::QtCamera(Deliver deliver, void* context) : m_deliver(deliver), m_context(context)
{
    m_capture.setVideoSink(&m_sink);
    // The sink may speak from a thread of the media backend: `this` lives on the main
    // thread, so the frame is taken there.
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!m_camera || !m_camera->isActive())
            return;
        const QImage image = frame.toImage();
        if (!image.isNull())
            m_deliver(m_context, image);
    });
}

QtCamera::~QtCamera()
{
    if (m_camera)
        m_camera->stop();
    m_capture.setCamera(nullptr);
}

bool QtCamera::open()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return false;
    auto camera = std::make_unique<QCamera>(device);
    if (camera->error() != QCamera::NoError)
        return false;
    // The largest picture the device offers: a small code reads better with more pixels.
    QCameraFormat best;
    for (const QCameraFormat& format : device.videoFormats()) {
        const QSize size = format.resolution();
        if (best.isNull() ||
            size.width() * size.height() > best.resolution().width() * best.resolution().height())
            best = format;
    }
    if (!best.isNull())
        camera->setCameraFormat(best);
    m_camera = std::move(camera);
    m_capture.setCamera(m_camera.get());
    return true;
}

void QtCamera::start()
{
    if (m_camera)
        m_camera->start();
}

void QtCamera::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool QtCamera::running() const
{
    return m_camera && m_camera->isActive();
}
