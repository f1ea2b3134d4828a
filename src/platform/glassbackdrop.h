#pragma once
// The picture behind glass. A screen that draws a static backdrop registers it on
// the widget that shows it; glass surfaces inside that widget, or on a layer of the same
// window above it, paint the part of a blurred copy that lies under their shape. The blurred copy is made
// once per (key, size) and kept, so painting glass never grabs or blurs anything per frame.

#include <QPixmap>
#include <QString>

class QWidget;

class GlassBackdrop final
{
public:
    // image covers host->rect(); key names what it shows (palette, accent...), so a
    // backdrop seen before is not blurred again. `repaint` repaints the host (and so the
    // glass in it); a host that sets it from its own paint leaves it false.
    static void set(QWidget* host, const QImage& image, const QString& key, bool repaint = true);
    static void clear(QWidget* host);

    // The blurred backdrop under `widget` and the rectangle of it (in the pixmap's
    // pixels) that lies under widget->rect(); a null pixmap when no host is found.
    struct Slice
    {
        QPixmap pixmap;
        QRectF source;
    };
    static Slice under(const QWidget* widget);

    // How many blurred copies have been made so far.
    static quint64 blurCount();
};
