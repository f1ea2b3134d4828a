#pragma once
// The scanner's camera: a capture session and QR recognition. Frames are analysed on
// the camera's own thread, "quib.qr.camera", one at a time (a frame that arrives while
// one is analysed is dropped), and the first text found is handed to the main thread
// once: after that this object never hands over another.

#include <QImage>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class FrameSource;

class MacQRCamera final : public QObject
{
    Q_OBJECT
public:
    explicit MacQRCamera(QObject* parent = nullptr);
    ~MacQRCamera() override;

    // Whether the computer has a default camera; found out once per run.
    static bool available();
    // Tests decide availability; none goes back to the value found once.
    static void setAvailableForTesting(std::optional<bool> available);

    // Stores the callback (run on the main thread with the first text found) and starts
    // capture. Returns none when the camera was set up, else the text to show.
    std::optional<QString> start(std::function<void(const QString&)> found);
    // Ends capture. The callback and the hand-over flag stay.
    void stop();

    // The session the preview shows; made with the object, empty until start().
    FrameSource* session() const { return m_session.get(); }
    bool running() const;
    // Offers a frame for analysis (the session's frames come here).
    void analyse(const QImage& frame);
    // Frames the camera thread has looked at, ignored ones included.
    int analysed() const { return m_analysed.load(); }
    const QThread& queue() const { return m_queue; }

private:
    void analyseOnQueue(const QImage& frame);

    std::unique_ptr<FrameSource> m_session;
    std::function<void(const QString&)> m_found;
    QThread m_queue;
    QObject* m_worker;
    bool m_sent = false;             // read and written on the camera thread only
    std::atomic<bool> m_busy{false}; // a frame is on its way or being analysed
    std::atomic<int> m_analysed{0};
};
