/*
 * Passes frames from the session to a worker object on a thread of its own and brings the first QR
 * text back to this object's thread. analyse() takes a frame only when m_busy was clear;
 * analyseOnQueue() recognises it, clears the flag and queues the callback. start() stores the
 * callback before it lets frames flow.
 */
#include "macqrcamera.h"

#include "camera/cameramodule.h"
#include "camera/framesource.h"
#include "camera/qrtexts.h"

#include <QPointer>

namespace {
std::optional<bool>& availableOverride()
{
    static std::optional<bool> value;
    return value;
}
} // namespace

MacQRCamera::MacQRCamera(QObject* parent)
    : QObject(parent), m_session(FrameSource::create()), m_worker(new QObject)
{
    m_queue.setObjectName(QStringLiteral("quib.qr.camera"));
    // The worker has no parent, because Qt does not move an object with a parent to another
    // thread; it is deleted when its thread finishes.
    m_worker->moveToThread(&m_queue);
    connect(&m_queue, &QThread::finished, m_worker, &QObject::deleteLater);
    m_queue.start();
}

MacQRCamera::~MacQRCamera()
{
    // Capture ends before the thread does, so no new frame is queued; the wait is needed because
    // an analysis in progress still uses this object's members.
    m_session->stop();
    m_queue.quit();
    m_queue.wait();
}

bool MacQRCamera::available()
{
    if (availableOverride())
        return *availableOverride();
    static const bool found = [] {
        const QuibCameraModuleApi* module = CameraModule::api();
        return module && module->hasCamera();
    }();
    return found;
}

void MacQRCamera::setAvailableForTesting(std::optional<bool> available)
{
    availableOverride() = available;
}

std::optional<QString> MacQRCamera::start(std::function<void(const QString&)> found)
{
    m_found = std::move(found);
    if (!m_session->open())
        return QStringLiteral("Камера не найдена");
    // The unique connection keeps a second start() from offering each frame twice.
    connect(m_session.get(), &FrameSource::frame, this, &MacQRCamera::analyse, Qt::UniqueConnection);
    m_session->start();
    return std::nullopt;
}

void MacQRCamera::stop()
{
    m_session->stop();
}

bool MacQRCamera::running() const
{
    return m_session->running();
}

void MacQRCamera::analyse(const QImage& frame)
{
    // A late frame is dropped rather than queued, so a slow recogniser builds no backlog.
    if (m_busy.exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_worker, [this, frame] { analyseOnQueue(frame); }, Qt::QueuedConnection);
}

void MacQRCamera::analyseOnQueue(const QImage& frame)
{
    std::optional<QString> text;
    // Once a text has been taken, later frames skip recognition but still clear m_busy and are
    // counted.
    if (!m_sent) {
        const QStringList texts = qrTexts(frame);
        if (!texts.isEmpty()) {
            m_sent = true;
            text = texts.first();
        }
    }
    m_busy.store(false);
    if (text) {
        // Runs on the main thread; dropped there if this camera is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, payload = *text] {
                Q_ASSERT(QThread::currentThread() == thread());
                if (m_found)
                    m_found(payload);
            },
            Qt::QueuedConnection);
    }
    ++m_analysed;
}
