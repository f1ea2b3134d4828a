#pragma once
// A widget drawn on glass: the widget form of quibGlassEffect for cards and
// capsules that hold other widgets.

#include "design/controls/quibglass.h"

#include <QWidget>

class QuibGlassSurface : public QWidget
{
    Q_OBJECT
public:
    // A negative radius makes a capsule.
    explicit QuibGlassSurface(double cornerRadius = 26, QuibGlass glass = {}, QWidget* parent = nullptr);

    void setCornerRadius(double radius);
    void setGlass(const QuibGlass& glass);
    QPainterPath shape() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    QuibGlass m_glass;
};
