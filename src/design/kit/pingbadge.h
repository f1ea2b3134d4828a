#pragma once
// The coloured ping pill: a dot in the badge colour and "42 мс" (or "нет связи") on a
// glass capsule tinted with that colour. Live results (the running connection) turn
// yellow and red sooner than ping-test results.
#include "core/profiles.h"
#include "design/controls/quibpalette.h"

#include <QWidget>

struct PingBadgeLook
{
    double dot = 7, spacing = 5;
    double padX = 10, padY = 5;
    double tintOpacity = 0.18;
};

class PingBadge final : public QWidget
{
    Q_OBJECT
public:
    PingBadge(ProbeResult result, bool live, QWidget* parent = nullptr);
    void setResult(ProbeResult result, bool live);

    static QColor color(const ProbeResult& result, bool live, const QuibPalette& palette);
    // Display text (looked up).
    static QString text(const ProbeResult& result);
    static QString accessibleText(const ProbeResult& result);
    static QSizeF measure(const ProbeResult& result);
    // Draws the badge with its top-left corner at `at`; `host` is the widget painted on.
    static void paint(QPainter& painter, const QWidget* host, QPointF at, const ProbeResult& result,
                      bool live);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProbeResult m_result;
    bool m_live;
};
