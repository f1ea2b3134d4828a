#pragma once
// One centred line of text with an optional glyph before it, in a palette colour.
// Text wider than the line wraps; the glyph stays beside it.
#include "themedlabel.h"

class GlyphLine : public QWidget
{
    Q_OBJECT
public:
    GlyphLine(QString symbol, const QString& text, const QFont& font, ThemedLabel::Ink ink, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setSidePadding(int pad);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLabel();
    QString m_symbol;
    ThemedLabel::Ink m_ink;
    QWidget* m_glyph = nullptr;
    ThemedLabel* m_label;
};
