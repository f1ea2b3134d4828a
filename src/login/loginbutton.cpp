/*
 * Draws either the title or a spinner in the middle of a button of fixed height. setBusy() starts
 * and stops the spinner, whose steps ask for a repaint, and paintContent() picks what to draw by
 * the same flag.
 */
#include "loginbutton.h"

#include "core/l10n.h"
#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focushold.h"

#include <QPainter>

LoginButton::LoginButton(const QString& title, QWidget* parent)
    : QuibGlassButton(L(title), true, parent), m_spinner([this] { update(); })
{
    setTint(QuibTheme::shared().palette().emeraldStrong);
    FocusHold::keepNear(this);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { setTint(QuibTheme::shared().palette().emeraldStrong); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_look.height);
}

// Changes the look only; LoginView::refresh() disables the button in a separate call.
void LoginButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The spinner turns only while it can be seen.
    m_spinner.setRunning(busy);
    update();
}

QSize LoginButton::sizeHint() const
{
    return {QuibGlassButton::sizeHint().width(), m_look.height};
}

QSize LoginButton::minimumSizeHint() const
{
    // A square of the button's height, so a narrow layout may squeeze the button below the width
    // of its title.
    return {m_look.height, m_look.height};
}

void LoginButton::paintContent(QPainter& p)
{
    if (m_busy) {
        QRectF spot(0, 0, m_look.spinner, m_look.spinner);
        spot.moveCenter(QRectF(rect()).center());
        m_spinner.paint(p, spot, Qt::white);
        return;
    }
    const QuibButtonLabel label{text(), QString()};
    label.paint(p, QRectF(rect()).adjusted(m_look.padX, 0, -m_look.padX, 0), QuibFont::headline(), Qt::white,
                1);
}
