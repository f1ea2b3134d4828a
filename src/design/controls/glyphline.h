#pragma once
// One centred line of text with an optional glyph before it, in a palette colour.
// Text wider than the line wraps; the glyph stays beside it.
#include "design/controls/quibtextlabel.h"

class GlyphLine final : public QWidget
{
    Q_OBJECT
public:
    GlyphLine(QString symbol, const QString& text, const QFont& font, QuibTextLabel::Role ink,
              QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setSidePadding(int pad);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLabel();
    QString m_symbol;
    QuibTextLabel::Role m_ink;
    QWidget* m_glyph = nullptr;
    QuibTextLabel* m_label;
};
