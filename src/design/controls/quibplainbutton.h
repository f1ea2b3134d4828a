#pragma once
// The chromeless button, the window's default: its label (a text with an optional
// glyph, or any content widget such as a whole row) is the whole look. It fades to
// 0.7 while pressed and, with keyboard focus only, shows the brand focus ring.

#include "design/controls/quibbuttonlabel.h"

#include <QAbstractButton>

#include <optional>

class QGraphicsOpacityEffect;

struct QuibPlainButtonLook
{
    double pressedOpacity = 0.7;
    double ringRadius = 12, ringWidth = 2, ringFill = 0.1;
};

class QuibPlainButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QuibPlainButton(const QString& text = QString(), QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    // Shows `shown` in place of the text, which stays the button's name: a label that
    // changes often (a countdown) does not rename the button each time.
    void setShownText(std::optional<QString> shown);
    // The label's colour; none means the palette's text colour.
    void setLabelColor(std::optional<QColor> color);
    // Puts a widget (a row, a card) in the button; it fills the button and keeps its own look.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Rows and links turn the ring off; the press fade stays.
    void setFocusRingEnabled(bool enabled);

    // The brand ring with its faint fill, as every focusable control of ours draws it.
    static void paintFocusRing(QPainter& painter, const QRectF& area);

    double shownOpacity() const;
    bool focusRingShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // What subclasses draw under the label (the back button's glass).
    virtual void paintBackground(QPainter& painter);
    virtual QMarginsF labelPadding() const { return {}; }
    QuibButtonLabel label() const { return {m_shown.value_or(text()), m_symbol}; }

private:
    void updatePressed();
    void updateRing();

    QuibPlainButtonLook m_look;
    QString m_symbol;
    std::optional<QString> m_shown;
    std::optional<QColor> m_labelColor;
    QWidget* m_content = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QWidget* m_ringLayer = nullptr;
    bool m_ringEnabled = true;
    bool m_keyboardFocus = false;
};
