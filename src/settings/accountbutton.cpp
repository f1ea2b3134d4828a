/*
 * Sizes and paints a glass button that draws its own content: the base class gets an empty text,
 * and title and symbol are kept here. A running spinner replaces the label when painting, while
 * the size hints go on measuring the label, so the button keeps its size.
 */
#include "accountbutton.h"

#include "core/l10n.h"
#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"

#include <QPainter>

AccountButton::AccountButton(QString title, QString symbol, QWidget* parent)
    : QuibGlassButton(QString(), false, parent), m_title(std::move(title)), m_symbol(std::move(symbol)),
      m_spinner([this] { update(); })
{
    setAccessibleName(L(m_title));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AccountButton::setSpinning(bool spinning)
{
    if (spinning == m_spinner.running())
        return;
    m_spinner.setRunning(spinning);
    update();
}

QFont AccountButton::font() const
{
    return QuibFont::body(QFont::DemiBold);
}

QSize AccountButton::sizeHint() const
{
    const QSizeF label = QuibButtonLabel{L(m_title), m_symbol}.measure(font(), 1, 10000);
    // Rounded up so that the label is not cut. A label 20 high gives 20 + 24 = 44, so the minimum
    // of 46 wins; one 30 high gives 54.
    return {int(std::ceil(label.width() + 2 * m_look.padX)),
            int(std::ceil(std::max(m_look.minHeight, label.height() + 2 * m_look.padY)))};
}

QSize AccountButton::minimumSizeHint() const
{
    // The width may shrink below what the label needs, the height may not.
    return {int(m_look.minHeight), sizeHint().height()};
}

int AccountButton::heightForWidth(int) const
{
    return sizeHint().height();
}

void AccountButton::paintContent(QPainter& p)
{
    if (m_spinner.running()) {
        QRectF spot(0, 0, m_look.spinner, m_look.spinner);
        spot.moveCenter(QRectF(rect()).center());
        m_spinner.paint(p, spot, m_look.red);
        return;
    }
    QuibButtonLabel{L(m_title), m_symbol}.paint(
        p, QRectF(rect()).adjusted(m_look.padX, m_look.padY, -m_look.padX, -m_look.padY), font(), m_look.red,
        1);
}
