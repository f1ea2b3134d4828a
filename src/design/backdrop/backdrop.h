#pragma once
// The background behind the window's content and every framed screen: the theme's
// mesh gradient with a glow in the accent colour (stronger while `strong`), a dark
// vignette, a faint grid and the splash's routes. It is static: each combination of
// size, palette, accent and strength is rendered once into an image, kept, and
// registered for the glass above it; changes cross-fade between two such images.
// Nothing is rendered before the backdrop is first painted or prepared: the looks it
// passes through before anyone sees it (a start-up guess, a size on the way) cost nothing.
// Content placed inside the backdrop (its children) sees it through glass.

#include "design/controls/quibpalette.h"
#include "design/motion/quibanimatedvalue.h"

#include <QImage>
#include <QWidget>

#include <functional>

class Backdrop final : public QWidget
{
    Q_OBJECT
public:
    Backdrop(QColor accent, bool strong, QWidget* parent = nullptr);

    QColor accent() const { return m_accent; }
    bool strong() const { return m_strong; }
    // Changes cross-fade with a spring (response 0.8 s, critically damped).
    void setAccent(const QColor& accent);
    void setStrong(bool strong);
    // The accent that goes with a palette. With a rule, a change of theme takes the new
    // palette's accent at once: the backdrop renders the new look once and cross-fades
    // to it, rather than following the colours part-way through the theme's fade.
    void setAccentRule(std::function<QColor(const QuibPalette&)> rule);

    // Renders the current look now if nothing was rendered yet (say while a cover still
    // hides it), so that its first paint does not wait for it.
    void prepare();

    // The finished picture for the current inputs (null until painted or prepared), and
    // how far a cross-fade to it is.
    const QImage& image() const { return m_image; }
    double fade() const { return m_fade.value(); }

    // One full picture for these inputs (what is cached).
    static QImage render(QSize pixels, const QuibPalette& palette, const QColor& accent, bool strong);
    // Pictures rendered so far, in the whole process.
    static quint64 renderCount();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(bool crossFade, const QuibTiming& timing);
    // Makes m_image the current look; `repaint` also repaints the glass above it.
    void realize(bool crossFade, const QuibTiming& timing, bool repaint);
    QString key() const;

    QColor m_accent;
    std::function<QColor(const QuibPalette&)> m_accentRule;
    bool m_strong;
    QString m_paletteId;
    QImage m_image;
    QImage m_previous;
    QuibAnimatedValue m_fade{1.0};
};
