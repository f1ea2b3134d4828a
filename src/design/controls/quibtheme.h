#pragma once
// The one holder of the current palette. Widgets read palette() while painting and
// repaint on paletteChanged(); follow() wires that up.

#include "design/controls/quibpalette.h"
#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quibtiming.h"

#include <QObject>

class QWidget;

class QuibTheme final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QuibPalette palette READ palette NOTIFY paletteChanged)
public:
    static QuibTheme& shared();

    // The colours to draw with now; during a cross-fade, part-way between two palettes.
    const QuibPalette& palette() const { return m_shown; }
    // The palette last stored (the end of any cross-fade).
    const QuibPalette& target() const { return m_target; }

    // Stores a palette; storing the one already held notifies nobody.
    void setPalette(const QuibPalette& palette);
    // Stores a palette and cross-fades the shown colours to it along the timing.
    void setPalette(const QuibPalette& palette, const QuibTiming& fade);

    // Repaints the widget whenever the shown colours change.
    static void follow(QWidget* widget);

Q_SIGNALS:
    // Emitted when a different palette is stored and on every frame of its cross-fade.
    void paletteChanged();

private:
    QuibTheme();
    void onFadeFrame();

    QuibPalette m_target;
    QuibPalette m_from;
    QuibPalette m_shown;
    QuibAnimatedValue m_fade{1.0};
};

// The accent of the current palette: brand while the tunnel looks up (the model's
// `looksUp()`), else orange. Redraw on the model's tunnelChanged and on paletteChanged.
QColor quibAccent(bool looksUp);
// The same accent of a given palette.
QColor quibAccent(const QuibPalette& palette, bool looksUp);
