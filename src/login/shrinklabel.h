#pragma once
// A one-line label that shrinks its font down to a given share of its size before it
// cuts the text with an ellipsis.

#include <QWidget>

class ShrinkLabel final : public QWidget
{
    Q_OBJECT
public:
    ShrinkLabel(const QFont& font, double minimumScale, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // The font size used at the current width, as a share of the full size.
    double shownScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fontAt(double scale) const;

    QFont m_font;
    double m_minimumScale;
    QString m_text;
    QColor m_color;
};
