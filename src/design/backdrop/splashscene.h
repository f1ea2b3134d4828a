#pragma once
// Draws one frame of the launch splash for a clock value t: the board's glow and
// grid, the eight trails, the ring, the mark with its glow, and the exit (a slight
// scale-up while everything fades) from t = 1.68 to 2.0.

#include <QImage>
#include <QRegion>
#include <QSizeF>

#include <memory>

class QPainter;
namespace Splash {
struct Board;
}

class SplashScene final
{
public:
    SplashScene();
    ~SplashScene();

    // Paints the frame over the whole area (top-left at 0, 0); given a region (whole pixels
    // of the area), only that part of it, whatever the device held there, and nothing else.
    // Given what lies under the scene (an opaque picture of the area), the frame is shown
    // over it, every pixel written.
    void paint(QPainter& painter, QSizeF area, double t, const QRegion& region = QRegion(),
               const QImage* under = nullptr);
    // The frame as an image (for tests and stills).
    QImage render(QSize size, double t);

    // The scene's group scale and opacity at t.
    static double exitScale(double t);
    static double exitOpacity(double t);
    // Until the exit begins the frame covers its whole area with opaque paint.
    static bool opaqueAt(double t);

    // Both frames are opaque and share their board (glow, grid and still lines): they
    // differ only within changed().
    static bool sameBoard(double a, double b);
    // Whole pixels of the area that hold everything that may differ between the frames at
    // a and b when they share their board (the moving trails, the ring, the mark).
    QRegion changed(QSizeF area, double a, double b);

    static constexpr double markStart = 0.76, holdPoint = 1.68, end = 2.0;

    struct Dots;

private:
    std::unique_ptr<Dots> m_dots;
    // `scale`: the exit's, about the centre.
    void paintCanvas(QPainter& p, QSizeF area, double t, const QRegion& region, double scale);
    void paintMark(QPainter& p, QSizeF area, double t);
    void prepareMark(double f);

    QImage m_frame;
    // The board (its colour, glow and still lines) is written straight into the image the
    // frame is painted on, in one pass: each pixel's colour from a table over its distance
    // from the centre (in quarter pixels, kept per size) made for the glow's strength and
    // radius, with the still lines laid over it. False where the painter's device is not
    // such an image; then the board is painted as drawn.
    // Given a region, only its pixels are written; without `lines`, only the glow.
    bool fillBoard(QPainter& p, QSizeF area, double strength, double radius, bool trailLines,
                   const QRegion& region, bool lines);
    QSize m_distanceSize;
    // Pixels that mirror each other about the centre have the same distances: only the
    // top left quarter is kept when the area is whole device pixels.
    bool m_mirrored = false;
    QList<quint16> m_distance;
    double m_tableStrength = -1, m_tableRadius = -1;
    QList<QRgb> m_table;
    // The lines that stand still, as coverage of the line colour (they all share it): the
    // grid and, once every trail has run its strong pass, their thin lines.
    void prepareLines(QSizeF area, qreal dpr, bool trailLines);
    QImage m_lines;
    // Where the lines cover anything and how much, row by row (row y's pixels from
    // m_lineRow[y] on, by x): most of the board is bare.
    QList<int> m_lineRow;
    QList<quint16> m_lineX;
    QList<uchar> m_lineCover;
    QSizeF m_linesArea;
    bool m_linesTrails = false;
    QImage m_logo;
    double m_markF = -1;
    QImage m_markImage, m_glowWide, m_glowTight;
    double m_padWide = 0, m_padTight = 0;
};
