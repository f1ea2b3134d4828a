#pragma once
// The glass capsule button: semibold body text on interactive glass, optionally
// filled with a tint (prominent). It dims and shrinks a little while pressed.

#include "design/controls/quibbuttonlabel.h"
#include "design/motion/quibanimatedvalue.h"

#include <QAbstractButton>

#include <optional>

class QPainter;

struct QuibGlassButtonLook
{
    double padX = 20, padY = 11, minHeight = 44;
    int maxLines = 2;
    double disabledOpacity = 0.45, pressedOpacity = 0.8, pressedScale = 0.97;
};

class QuibGlassButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QuibGlassButton(const QString& text = QString(), bool prominent = false,
                             QWidget* parent = nullptr);

    bool prominent() const { return m_prominent; }
    void setProminent(bool prominent);
    // The fill of a prominent button; none means the palette's emerald (the window tint).
    void setTint(std::optional<QColor> tint);
    void setSymbol(const QString& symbol);

    // What is drawn now (the press animation included).
    double shownOpacity() const;
    double shownScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Paints the capsule with the press and disabled looks, then paintContent on it.
    void paintEvent(QPaintEvent* event) override;
    // What sits on the capsule, drawn by a painter already dimmed and scaled as shown:
    // here the label; a subclass with a look of its own draws its own.
    virtual void paintContent(QPainter& painter);
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void attachRing();
    QuibButtonLabel label() const;
    QFont labelFont() const;

    QuibGlassButtonLook m_look;
    bool m_prominent = false;
    std::optional<QColor> m_tint;
    QString m_symbol;
    QuibAnimatedValue m_press{0.0};
};
