#pragma once
// The product mark with a soft brand-coloured glow, framed 1.2 × size wide and size high.
// The glow reaches past that frame without taking room: a sibling under the mark draws it.

#include <QImage>
#include <QPointer>
#include <QWidget>

class Logo final : public QWidget
{
    Q_OBJECT
public:
    explicit Logo(double size, QWidget* parent = nullptr);
    ~Logo() override;
    double markSize() const { return m_size; }
    // The widget that draws the glow (under the mark, beside it in the parent); null
    // without a parent.
    QWidget* glow() const { return m_glow; }
    // The mark's rectangle in the logo's own coordinates.
    QRectF markRect() const;
    // The mark's picture, read as the PNG it is: a reader left to guess the format loads
    // every image plugin (SVG, JPEG, GIF, icons) to ask each one first.
    static QImage markImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class LogoGlow;
    void placeGlow();
    int glowMargin() const;

    double m_size;
    QImage m_mark;
    QPointer<QWidget> m_glow;
};
