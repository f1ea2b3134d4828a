/*
 * Keeps the latest image the session emits and paints it scaled to cover the widget, clipped to a
 * rounded rectangle; until an image arrives only the black shape is drawn.
 */
#include "camerapreview.h"

#include "camera/framesource.h"

#include <QPainter>
#include <QPainterPath>

CameraPreview::CameraPreview(FrameSource* session, QWidget* parent) : QWidget(parent), m_session(session)
{
    if (session)
        connect(session, &FrameSource::frame, this, [this](const QImage& image) {
            m_frame = image;
            update();
        });
}

void CameraPreview::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(clip, Qt::black);
    p.setClipPath(clip);
    if (m_frame.isNull())
        return;
    // Fill: scale until both sides are covered, centred.
    const QSizeF area = size();
    const QSizeF picture = m_frame.size();
    // The larger ratio wins: a 1920x1080 frame in a 400x300 widget gives max(0.208, 0.278), so it
    // is drawn about 533x300 and some 67 on the left and on the right are clipped away.
    const double scale = std::max(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF drawn = picture * scale;
    const QRectF target((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mirrored) {
        // Maps x to width - x, so the centred target still lands on itself.
        p.translate(area.width(), 0);
        p.scale(-1, 1);
    }
    p.drawImage(target, m_frame);
}
