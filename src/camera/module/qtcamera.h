#pragma once
// The default camera through Qt Multimedia: its largest picture format, frames taken
// from a video sink as images and handed to the client's callback on the main thread.

#include <QImage>
#include <QMediaCaptureSession>
#include <QObject>
#include <QVideoSink>

#include <memory>

class QCamera;

class QtCamera final : public QObject
{
    Q_OBJECT
public:
    using Deliver = void (*)(void* context, const QImage& frame);

    QtCamera(Deliver deliver, void* context);
    ~QtCamera() override;

    // Finds the device and makes its input; false when either fails.
    bool open();
    void start();
    void stop();
    bool running() const;

private:
    Deliver m_deliver;
    void* m_context;
    QMediaCaptureSession m_capture;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
};
