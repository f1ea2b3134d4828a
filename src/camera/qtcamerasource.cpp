/*
 * Feeds images from the default video input to whoever listens to the frame signal. open() picks
 * the device and format, start() and stop() switch it, and pictures reaching the sink are passed
 * on while the camera is active. m_camera stays null until open() succeeds, so start() and stop()
 * before that do nothing.
 */
#include "qtcamerasource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QVideoFrame>

QtCameraSource::QtCameraSource()
{
    m_capture.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!m_camera || !m_camera->isActive())
            return;
        const QImage image = frame.toImage();
        if (!image.isNull())
            Q_EMIT this->frame(image);
    });
}

QtCameraSource::~QtCameraSource()
{
    if (m_camera)
        m_camera->stop();
    // Members are destroyed in reverse order, m_camera before m_capture, so the session must let
    // go of the camera first.
    m_capture.setCamera(nullptr);
}

bool QtCameraSource::open()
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
        // Compares pixel counts: 1920x1080 (2073600) beats 1280x720 (921600), and on a tie the
        // earlier format stays.
        if (best.isNull() || size.width() * size.height() > best.resolution().width() * best.resolution().height())
            best = format;
    }
    if (!best.isNull())
        camera->setCameraFormat(best);
    m_camera = std::move(camera);
    m_capture.setCamera(m_camera.get());
    return true;
}

void QtCameraSource::start()
{
    if (m_camera)
        m_camera->start();
}

void QtCameraSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool QtCameraSource::running() const
{
    return m_camera && m_camera->isActive();
}
