/*
 * Paints the toast and sizes it from its own label. sizeHint and paintEvent build the same
 * QuibButtonLabel from m_text, symbol() and toastFont(), so a change to one has to be made in the
 * other or the text no longer fits.
 */
#include "refreshtoast.h"

#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"

#include <QPainter>

#include <cmath>

namespace {
QFont toastFont()
{
    return QuibFont::subheadline(QFont::DemiBold);
}
} // namespace

RefreshToast::RefreshToast(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QuibTheme::follow(this);
}

void RefreshToast::setText(const QString& text, bool failed)
{
    // Both values are compared, because the same text with another outcome still needs a new mark
    // and tint.
    if (text == m_text && failed == m_failed)
        return;
    m_text = text;
    m_failed = failed;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString RefreshToast::symbol() const
{
    return m_failed ? QStringLiteral("exclamationmark.circle.fill") : QStringLiteral("checkmark.circle.fill");
}

QSize RefreshToast::sizeHint() const
{
    const QSizeF label = QuibButtonLabel{m_text, symbol()}.measure(toastFont(), 1, 0.0);
    return QSize(int(std::ceil(label.width() + 2 * m_look.padX)),
                 int(std::ceil(label.height() + 2 * m_look.padY)));
}

void RefreshToast::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_failed ? pal.orange : pal.brand;
    tint.setAlphaF(float(m_look.tint));
    // The half-pixel inset keeps the capsule's antialiased edge inside the widget, where it would
    // otherwise be clipped.
    quibGlassEffect(p, this, quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)),
                    QuibGlass{tint, false});
    QuibButtonLabel{m_text, symbol()}.paint(p, QRectF(rect()).adjusted(m_look.padX, 0, -m_look.padX, 0),
                                            toastFont(), pal.ink, 1);
}
