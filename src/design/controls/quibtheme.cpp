/*
 * Mixes the shown colours from a start palette and a target. Storing a palette sets the target and
 * ends in paletteChanged, on which followers repaint; with a timing, the fade value's callback
 * remixes the colours frame by frame.
 */
#include "quibtheme.h"

#include "platform/preferences.h"

#include <QWidget>

QuibTheme& QuibTheme::shared()
{
    static QuibTheme* theme = new QuibTheme();
    return *theme;
}

QuibTheme::QuibTheme()
{
    const QString choice = Prefs::theme.stored().value_or(QString());
    m_target = QuibPalette::initial(choice);
    m_from = m_target;
    m_shown = m_target;
    m_fade.setCallback([this] { onFadeFrame(); });
}

void QuibTheme::setPalette(const QuibPalette& palette)
{
    if (palette == m_target)
        return;
    m_target = palette;
    // With both ends equal, a late frame of an earlier fade can only mix to this palette.
    m_from = palette;
    m_fade.jumpTo(1.0);
    m_shown = palette;
    Q_EMIT paletteChanged();
}

void QuibTheme::setPalette(const QuibPalette& palette, const QuibTiming& fade)
{
    if (palette == m_target)
        return;
    // A fade that starts mid-way starts from the colours on screen now.
    m_from = m_shown;
    m_target = palette;
    m_fade.jumpTo(0.0);
    m_fade.animateTo(1.0, fade);
    // Notifies at once, so listeners that read target() need not wait for the fade's first frame.
    onFadeFrame();
}

void QuibTheme::onFadeFrame()
{
    m_shown = QuibPalette::mix(m_from, m_target, m_fade.value());
    Q_EMIT paletteChanged();
}

void QuibTheme::follow(QWidget* widget)
{
    connect(&shared(), &QuibTheme::paletteChanged, widget, qOverload<>(&QWidget::update));
}

QColor quibAccent(bool looksUp)
{
    return quibAccent(QuibTheme::shared().palette(), looksUp);
}

QColor quibAccent(const QuibPalette& palette, bool looksUp)
{
    return looksUp ? palette.brand : palette.orange;
}
