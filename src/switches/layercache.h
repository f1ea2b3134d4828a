#pragma once
// A still layer of a drawing, kept as an image (of the part of its widget it covers) so a
// frame copies it instead of drawing it again. The layer is named by a key of the caller's type that
// holds everything it is drawn from (colours, positions), and is drawn from that key
// alone; the frame adds where it lands (the painter's transform, the widget's size and
// resolution, the render hints). A layer whose name changes from frame to frame (it is
// moving) is drawn straight through, and it is kept once the same name comes twice in a row.
#include <QImage>
#include <QSize>
#include <QTransform>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

// Where a layer lands on this frame: the part of the name every layer shares.
struct LayerFrame
{
    QTransform transform;
    QSize size;
    qreal dpr = 1.0;
    int hints = 0;
    bool operator==(const LayerFrame&) const = default;
    static LayerFrame of(const QPainter& painter, const QWidget* widget);
};

// The kept image, the same for every kind of key.
class LayerImage
{
public:
    // Times the layer was drawn into its image (for tests).
    int renders() const { return m_renders; }
    bool kept() const { return !m_image.isNull(); }

protected:
    enum class Kept { unchanged, named, nothing };
    // Draws or copies the layer: `same` when the image shows this frame's name, `still`
    // when the last frame had it too. Says what the image shows afterwards.
    Kept paintLayer(QPainter& painter, const QWidget* widget, bool same, bool still,
                    const std::function<void(QPainter&)>& draw);
    void dropImage() { m_image = QImage(); }

private:
    QImage m_image;
    QPoint m_origin; // where the image's top left lies in the widget, in pixels
    int m_renders = 0;
};

template <typename Key> class LayerCache final : public LayerImage
{
public:
    using Draw = std::function<void(QPainter&, const Key&)>;
    // Draws the layer of `key` with `draw` at the painter's current transform, from the
    // kept image when the layer is named as when it was made.
    void paint(QPainter& painter, const QWidget* widget, const Key& key, const Draw& draw)
    {
        Name name{key, LayerFrame::of(painter, widget)};
        const bool still = m_last == name;
        const bool same = m_kept == name;
        const Kept after = paintLayer(painter, widget, same, still, [&](QPainter& q) { draw(q, key); });
        if (after == Kept::named)
            m_kept = name;
        else if (after == Kept::nothing)
            m_kept.reset();
        m_last = std::move(name);
    }
    void clear()
    {
        dropImage();
        m_kept.reset();
        m_last.reset();
    }

private:
    struct Name
    {
        Key key;
        LayerFrame frame;
        bool operator==(const Name&) const = default;
    };
    std::optional<Name> m_kept; // what the image shows
    std::optional<Name> m_last; // the name of the last frame
};
