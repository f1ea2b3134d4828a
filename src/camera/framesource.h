#pragma once
// Where the scanner's pictures come from: the computer's default camera, or, in tests,
// pictures fed by hand. A source is made empty, finds its device on open() and delivers
// frames between start() and stop() on the main thread.

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

class FrameSource : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<FrameSource>()>;

    // A new source for the default camera, or what the installed factory makes.
    static std::unique_ptr<FrameSource> create();
    // Tests feed their own pictures through a factory; an empty one brings the camera back.
    static void setFactory(Factory factory);

    // Finds the device and makes its input; false when either fails.
    virtual bool open() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

Q_SIGNALS:
    void frame(const QImage& image);
};

// A source that delivers what it is fed, while it runs. Tests use it in place of a camera.
class FedFrameSource final : public FrameSource
{
    Q_OBJECT
public:
    explicit FedFrameSource(bool hasDevice = true) : m_hasDevice(hasDevice) {}

    bool open() override { return m_hasDevice; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }

    // Delivers the picture as a camera frame when running; false when it was not delivered.
    bool feed(const QImage& image);

private:
    bool m_hasDevice;
    bool m_running = false;
};
