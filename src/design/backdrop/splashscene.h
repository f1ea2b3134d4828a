#pragma once
// Draws one frame of the launch splash for a clock value t: the board's glow and
// grid, the eight trails, the ring, the mark with its glow, and the exit (a slight
// scale-up while everything fades) from t = 1.68 to 2.0.

#include <QImage>
#include <QRegion>
#include <QSizeF>

class QPainter;
namespace Splash {
struct Board;
}

class SplashScene final
{
public:
    SplashScene();

    // Paints the frame over the whole area (top-left at 0, 0).
    void paint(QPainter& painter, QSizeF area, double t);
    // The frame as an image (for tests and stills).
    QImage render(QSize size, double t);

    // The scene's group scale and opacity at t.
    static double exitScale(double t);
    static double exitOpacity(double t);
    // Until the exit begins the frame covers its whole area with opaque paint.
    static bool opaqueAt(double t);

    static constexpr double markStart = 0.76, holdPoint = 1.68, end = 2.0;

private:
    void paintCanvas(QPainter& p, QSizeF area, double t);
    void paintGrid(QPainter& p, QSizeF area, const Splash::Board& board);
    void paintMark(QPainter& p, QSizeF area, double t);
    void prepareMark(double f);

    QImage m_frame;
    // The grid stands still the whole run: stroked once for an area and colour, then copied.
    QImage m_grid;
    QSizeF m_gridArea;
    QRgb m_gridColor = 0;
    QRegion m_gridStrips;
    // The board (its colour, glow and grid) for the last glow strength and radius, and
    // each pixel's distance from the centre in quarter pixels, which the glow is made of.
    bool fillBoard(QSizeF area, qreal dpr, double strength, double radius);
    QImage m_board;
    QSizeF m_boardArea;
    double m_boardStrength = -1, m_boardRadius = -1;
    QList<quint16> m_distance;
    QImage m_logo;
    double m_markF = -1;
    QImage m_markImage, m_glowWide, m_glowTight;
    double m_padWide = 0, m_padTight = 0;
};
