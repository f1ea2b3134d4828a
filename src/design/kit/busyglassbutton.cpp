/*
 * Swaps a glass button between its idle and busy labels and shows a turning spinner just before
 * the text. setBusy() drives the change: it sets the text, the accessible name where needed and
 * the spinner's visibility, then places the spinner, which a resize does again. The animation
 * follows the spinner's own show and hide events.
 */
#include "busyglassbutton.h"

#include "design/controls/minispinner.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focushold.h"

#include <QFontMetricsF>
#include <QPainter>

class BusyGlassButton::Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget* parent) : QWidget(parent), m_spinner([this] { update(); })
    {
        // Clicks that land on the spinner go through to the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(side, side);
    }
    static constexpr int side = 16;
    bool turning() const { return m_spinner.running(); }

protected:
    void showEvent(QShowEvent*) override { m_spinner.setRunning(true); }
    void hideEvent(QHideEvent*) override { m_spinner.setRunning(false); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_spinner.paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), Qt::white);
    }

private:
    MiniSpinner m_spinner;
};

BusyGlassButton::BusyGlassButton(QString idleText, QString busyText, bool prominent, QWidget* parent)
    : QuibGlassButton(idleText, prominent, parent), m_idle(std::move(idleText)),
      m_busyText(std::move(busyText)), m_spinner(new Spinner(this))
{
    m_spinner->hide();
    FocusHold::keepNear(this);
}

void BusyGlassButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    setText(busy ? m_busyText : m_idle);
    // A spinner without words still reads as what it does: a reader waiting on it, or on
    // what holds the focus for it, hears its name.
    if (m_busyText.isEmpty())
        setAccessibleName(busy ? m_idle : QString());
    m_spinner->setVisible(busy);
    placeSpinner();
}

bool BusyGlassButton::spinnerShown() const
{
    // isVisibleTo() can be true while the button itself is hidden; turning() adds that the spinner
    // was really shown.
    return m_spinner->isVisibleTo(this) && m_spinner->turning();
}

void BusyGlassButton::resizeEvent(QResizeEvent* event)
{
    QuibGlassButton::resizeEvent(event);
    placeSpinner();
}

void BusyGlassButton::placeSpinner()
{
    // Just before the centred text, with the label's usual gap.
    const double textWidth = QFontMetricsF(QuibFont::body(QFont::DemiBold)).horizontalAdvance(text());
    // At width 200 with text 80 wide, x is 100 - 40 - 8 - 16 = 36. Where the text leaves less
    // room, the spinner stops at 4.
    const double x = width() / 2.0 - textWidth / 2 - 8 - Spinner::side;
    m_spinner->move(int(std::max(4.0, x)), (height() - Spinner::side) / 2);
}
