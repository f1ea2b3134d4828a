#pragma once
// A symbol on a round glass disc tinted with the same colour (the brand colour unless
// told otherwise). It can be drawn smaller and fainter than its place, for an entrance.

#include "design/controls/quibpalette.h"

#include <QWidget>

#include <functional>

struct GlyphDiscLook
{
    int diameter = 84;
    double glyphSize = 38, tintAlpha = 0.22;
};

class GlyphDisc final : public QWidget
{
    Q_OBJECT
public:
    using Role = std::function<QColor(const QuibPalette&)>;
    GlyphDisc(QString symbol, QWidget* parent = nullptr, GlyphDiscLook look = {});

    void setRole(Role role);
    // Size factor and opacity drawn now (1 and 1 at rest).
    void setScale(double scale);
    void setOpacity(double opacity);
    double scale() const { return m_scale; }
    double opacity() const { return m_opacity; }
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    GlyphDiscLook m_look;
    Role m_role;
    double m_scale = 1, m_opacity = 1;
};
