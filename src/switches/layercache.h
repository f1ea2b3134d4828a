#pragma once
// A still layer of a drawing, kept as an image of its widget's size so a frame copies
// it instead of drawing it again. The layer is named by a key that holds everything it
// is drawn from (colours, positions, the painter's transform); a layer whose key
// changes from frame to frame (it is moving) is drawn straight through, and it is kept
// once the same key comes twice in a row.
#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

class LayerCache
{
public:
    // Draws the layer with `draw` at the painter's current transform, from the kept
    // image when `key` is the one it was made with.
    void paint(QPainter& painter, const QWidget* widget, const QString& key,
               const std::function<void(QPainter&)>& draw);
    void clear();
    // Times the layer was drawn into its image (for tests).
    int renders() const { return m_renders; }
    bool kept() const { return !m_image.isNull(); }

private:
    QImage m_image;
    QString m_key;     // what m_image shows
    QString m_lastKey; // the key of the last frame
    int m_renders = 0;
};
