#pragma once
// The account card's capsule buttons: a one-line label on interactive glass that shows
// the first of its labels that fits the width it gets, or a small spinner while busy.
// Buttons side by side share a row equally.

#include "design/controls/minispinner.h"
#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibpalette.h"
#include "design/controls/returnkey.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

struct CapsuleButtonLook
{
    double padX = 12, padY = 11;
    double pressedOpacity = 0.7, disabledOpacity = 0.6;
    double spinner = 16;
};

class CapsuleButton final : public QuibReturnButton<QAbstractButton>
{
    Q_OBJECT
public:
    using Role = std::function<QColor(const QuibPalette&)>;

    // Labels from the widest wish to the last resort.
    CapsuleButton(QList<QuibButtonLabel> labels, QFont font, double padX, QWidget* parent = nullptr);

    // The glass tint and the label colour; none: untinted glass, the palette's text.
    void setTint(Role tint) { m_tint = std::move(tint); }
    void setInk(Role ink) { m_ink = std::move(ink); }
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

    // The label drawn at the current width (the last one when none fits).
    QuibButtonLabel shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    CapsuleButtonLook m_look;
    QList<QuibButtonLabel> m_labels;
    QFont m_font;
    Role m_tint;
    Role m_ink;
    bool m_busy = false;
    MiniSpinner m_spinner;
};
