#pragma once
// The live camera picture: the session's latest frame, filling the widget (cut at the
// edges rather than letter-boxed), mirrored like a looking-glass, on black. It paints
// only when a frame arrives.

#include <QImage>
#include <QPointer>
#include <QWidget>

class FrameSource;

class CameraPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit CameraPreview(FrameSource* session, QWidget* parent = nullptr);

    const QImage& shownFrame() const { return m_frame; }
    bool mirrored() const { return m_mirrored; }
    // The picture is cut to a rounded rectangle of this corner radius.
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<FrameSource> m_session;
    QImage m_frame;
    bool m_mirrored = true;
    double m_radius = 0;
};
