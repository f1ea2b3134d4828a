#pragma once
// The six cells of the one-time code, painted over the field that really takes the
// typing: the field sits underneath at 2 % opacity, so clicks, keys and pastes reach it.
// The cells show the field's code points; the next free one (or the last) carries the
// brand border while the field has focus.

#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quibshake.h"

#include <QLineEdit>
#include <QWidget>

#include <array>

struct OtpCellsLook
{
    static constexpr int count = 6;
    double cellWidth = 46, cellHeight = 58, spacing = 8, radius = 14;
    // A narrow window narrows the cells down to this; a digit still fits.
    double leastCellWidth = 30;
    double textPixels = 28;
    double filledFill = 0.10, emptyFill = 0.05, idleBorder = 0.12;
    double activeBorderWidth = 2, idleBorderWidth = 1;
    double fieldOpacity = 0.02;
    double rise = 0.35; // of the cell height: a new digit comes up from below
};

class OtpCells final : public QWidget
{
    Q_OBJECT
public:
    explicit OtpCells(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The code point shown in cell i (empty when the cell is free).
    QString cellText(int i) const;
    // The cell with the brand border, or -1 when the field has no focus.
    int activeCell() const;
    // One decaying sideways shake over 0.32 s; none with reduce motion.
    void shake(bool reduceMotion);
    double shakeOffset() const { return m_shake.offset(); }
    bool shaking() const;
    void setReduceMotion(bool on) { m_reduceMotion = on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onText();
    QRectF cellRect(int i) const;

    OtpCellsLook m_look;
    QLineEdit* m_field;
    QStringList m_shown;
    std::array<QuibAnimatedValue, OtpCellsLook::count> m_enter;
    QuibShake m_shake;
    bool m_reduceMotion = false;
};
