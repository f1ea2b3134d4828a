#pragma once
// One centred line of a glyph and a text that changes often (a live figure). The line
// takes the whole width it is given and centres its content itself, so a new text
// repaints the line and lays out nothing around it; each text is shaped once and kept.
#include "design/controls/quibglyph.h"
#include "platform/keptvalues.h"

#include <QStaticText>
#include <QWidget>

#include <utility>

class LiveLine final : public QWidget
{
    Q_OBJECT
public:
    LiveLine(const QString& symbol, double glyphSize, int gap, const QFont& font, QWidget* parent = nullptr);

    // `shortens`: how many characters at the start give way first when the line is too
    // narrow (a name before a figure); the rest is shortened only once they are gone.
    void setText(const QString& text, qsizetype shortens = 0);
    QString text() const { return m_text.text(); }
    // The glyph's and the text's colour.
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // Where the glyph and the text are drawn, together.
    QRectF contentRect() const;
    // The text as drawn: shortened with "…" when the line is narrower than it.
    QString drawnText() const { return drawn().text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QStaticText& drawn() const;

    QuibGlyph m_glyph;
    QSizeF m_glyphSize; // measured once: measuring shapes the glyph's ligature
    int m_gap;
    QColor m_color;
    QStaticText m_text;
    qsizetype m_shortens = 0;
    // Figures come back (a ping wanders within a few values): each text is shaped once.
    KeptValues<QString, QStaticText> m_shaped{64};
    // The text cut to the room it had when it last did not fit, and that room.
    mutable QStaticText m_cut;
    mutable std::pair<QString, double> m_cutFor;
    mutable qsizetype m_cutShortens = 0;
};
