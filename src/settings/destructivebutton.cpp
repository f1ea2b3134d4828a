#include "destructivebutton.h"

#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/systemcolors.h"

#include <QPainter>

DestructiveButton::DestructiveButton(const QString& text, const QString& symbol, QWidget* parent)
    : QuibGlassButton(text, false, parent), m_symbol(symbol)
{
    setSymbol(symbol);
}

QColor DestructiveButton::labelColor()
{
    return SystemColors::red();
}

void DestructiveButton::paintContent(QPainter& painter)
{
    // The capsule's own label, in red.
    const QuibGlassButtonLook look;
    QuibButtonLabel{text(), m_symbol}.paint(painter,
                                            QRectF(rect()).adjusted(look.padX, look.padY, -look.padX, -look.padY),
                                            QuibFont::body(QFont::DemiBold), labelColor(), look.maxLines);
}
