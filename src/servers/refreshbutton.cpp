/*
 * Shows an arrow that gives way to a spinner while a refresh runs. The owner reports the start and
 * the end through setRefreshing, which swaps the symbol, disables the button and switches the
 * spinner, and paintEvent then draws the spinner over the base button.
 */
#include "refreshbutton.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focushold.h"

#include <QPainter>

namespace {
const QString arrow = QStringLiteral("arrow.clockwise");
constexpr double spinnerSide = 16;
} // namespace

RefreshButton::RefreshButton(QWidget* parent)
    : QuibBarButton(QString(), parent), m_spinner([this] { update(); })
{
    setSymbol(arrow);
    Accessibility::Description a11y;
    a11y.role = QAccessible::Button;
    a11y.name = [] { return L(QStringLiteral("Обновить список серверов")); };
    a11y.busy = [this] { return m_refreshing; };
    Accessibility::describe(this, a11y);
    setAccessibleName(a11y.name());
    // Disabled while the list is read again: the keyboard waits near and comes back.
    FocusHold::keepNear(this);
}

void RefreshButton::setRefreshing(bool refreshing)
{
    // A repeated value stops here, so accessibility hears only of real changes.
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    setSymbol(refreshing ? QString() : arrow);
    setEnabled(!refreshing);
    m_spinner.setRunning(refreshing);
    QAccessible::State changed;
    changed.busy = true;
    Accessibility::stateChanged(this, changed);
    update();
}

void RefreshButton::paintEvent(QPaintEvent* event)
{
    QuibBarButton::paintEvent(event);
    if (!m_refreshing)
        return;
    QPainter p(this);
    QRectF box(0, 0, spinnerSide, spinnerSide);
    // In a button 40 by 40 the spinner's box starts at 12, 12.
    box.moveCenter(QRectF(rect()).center());
    m_spinner.paint(p, box, QuibTheme::shared().palette().text);
}
