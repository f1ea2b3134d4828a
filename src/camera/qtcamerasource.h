#pragma once
// The default camera through Qt Multimedia: its largest picture format, frames taken
// from a video sink as images.

#include "camera/framesource.h"

#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

class QCamera;

class QtCameraSource final : public FrameSource
{
    Q_OBJECT
public:
    QtCameraSource();
    ~QtCameraSource() override;

    bool open() override;
    void start() override;
    void stop() override;
    bool running() const override;

private:
    QMediaCaptureSession m_capture;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
};
