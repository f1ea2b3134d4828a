#pragma once
// The panel window: click-through, never focused, above everything, on every desktop,
// without a taskbar entry. Paints its dark rounded background and the mark image; the
// ping label is a child.

#include "overlaylook.h"

#include <QPixmap>
#include <QWidget>

namespace overlay {

class OverlayPanel final : public QWidget
{
    Q_OBJECT
public:
    // An unloadable `mark` leaves the image area empty.
    explicit OverlayPanel(const QPixmap& mark, const OverlayLook& look = {});

    bool hasMark() const { return !m_mark.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OverlayLook m_look;
    QPixmap m_mark;
};

} // namespace overlay
