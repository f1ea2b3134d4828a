/*
 * Keeps the bell's symbol, accessible name and count capsule in step with the model's unread
 * count. refresh() runs at construction, on noticesChanged and on show, and creates the capsule
 * once there is something to count and a parent to hold it. As the capsule is a sibling,
 * placeBadge() moves it when the bell moves or resizes, and the show and hide handlers carry
 * visibility over by hand. Placement ends by cutting the capsule's shape out of the focus ring.
 */
#include "noticesbell.h"

#include "core/l10n.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/systemcolors.h"
#include "model/appmodel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The red capsule with the count in white bold digits.
class NoticesBadge final : public QWidget
{
public:
    NoticesBadge(const NoticesBellLook& look, QWidget* parent) : QWidget(parent), m_look(look)
    {
        // The capsule overlaps its siblings, so presses on it have to pass through to the widget
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QFont badgeFont() const
    {
        QFont f = QuibFont::make(m_look.fontPixels, QFont::Bold);
        return f;
    }
    // Sizes the capsule to its text, each side at least minSide and rounded up so that no digit is
    // clipped. With the default look, a text 12 px wide gives 12 + 2 * 4 = 20 px, while one of 6
    // px gives 14 and is raised to 15.
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        const QFontMetricsF fm(badgeFont());
        const double w = std::max(m_look.minSide, fm.horizontalAdvance(m_text) + 2 * m_look.padX);
        const double h = std::max(m_look.minSide, fm.height());
        resize(int(std::ceil(w)), int(std::ceil(h)));
        update();
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(SystemColors::red());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(badgeFont());
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, m_text);
    }

private:
    NoticesBellLook m_look;
    QString m_text;
};

NoticesBell::NoticesBell(AppModel& model, std::function<void()> show, QWidget* parent)
    : QuibBarButton(QString(), parent), m_model(model)
{
    connect(this, &QAbstractButton::clicked, this, [show = std::move(show)] {
        if (show)
            show();
    });
    connect(&model, &AppModel::noticesChanged, this, &NoticesBell::refresh);
    refresh();
}

NoticesBell::~NoticesBell()
{
    // The parent owns the capsule and may outlive the bell, so it is deleted here; if the parent
    // destroyed it first, the QPointer is already null.
    delete m_badge;
}

int NoticesBell::unread() const
{
    return m_model.unreadNotices();
}

QString NoticesBell::badgeText(int unread)
{
    if (unread <= 0)
        return QString();
    return unread > 9 ? QStringLiteral("9+") : QString::number(unread);
}

QWidget* NoticesBell::badge() const
{
    return m_badge && m_badge->isVisible() ? m_badge.data() : nullptr;
}

void NoticesBell::refresh()
{
    const int n = unread();
    const QString symbol = n > 0 ? QStringLiteral("bell.fill") : QStringLiteral("bell");
    if (symbol != m_symbol) {
        m_symbol = symbol;
        setSymbol(symbol);
    }
    setAccessibleName(n > 0 ? L(QStringLiteral("Уведомления, новых: %lld"), {QString::number(n)})
                            : L(QStringLiteral("Уведомления")));
    // Without a parent the capsule would become a window of its own, so creation waits for a later
    // refresh.
    if (n > 0 && !m_badge && parentWidget())
        m_badge = new NoticesBadge(m_look, parentWidget());
    if (m_badge) {
        // The text goes first because it resizes the capsule, and placeBadge() aligns by that
        // width. Visibility also needs the bell itself visible, so a count that arrives while it
        // is hidden shows up through showEvent().
        m_badge->setText(badgeText(n));
        m_badge->setVisible(n > 0 && isVisible());
        placeBadge();
    }
}

void NoticesBell::placeBadge()
{
    if (!m_badge)
        return;
    // The symbol is centred in the button at its label size.
    const QSizeF glyph =
        QuibButtonLabel{QString(), m_symbol}.measure(QuibFont::subheadline(QFont::DemiBold), 1, 0.0);
    // geometry() is in the parent's coordinates, the same ones the capsule moves in. With the
    // centre at x = 100, a glyph 18 wide and offsetX 16, the capsule's right edge is at 125, so a
    // 15 px capsule starts at 110.
    const QPointF centre = QRectF(geometry()).center();
    const double right = centre.x() + glyph.width() / 2 + m_look.offsetX;
    const double top = centre.y() - glyph.height() / 2 - m_look.offsetY;
    m_badge->move(int(std::round(right - m_badge->width())), int(std::round(top)));
    m_badge->raise();
    keepBadgeOverRing();
}

void NoticesBell::keepBadgeOverRing()
{
    // The ring lives above the whole bar, so it is cut where the badge sits instead.
    FocusHalo* halo = FocusHalo::of(this);
    if (!halo || !halo->parentWidget())
        return;
    if (!m_badge || m_badge->isHidden()) {
        halo->clearMask();
        return;
    }
    // The ring and the capsule can have different parents, so the position is converted through
    // global coordinates.
    const QRect badge(halo->mapFromGlobal(m_badge->mapToGlobal(QPoint(0, 0))), m_badge->size());
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
    halo->setMask(QRegion(halo->rect()).subtracted(QRegion(capsule.toFillPolygon().toPolygon())));
}

void NoticesBell::focusInEvent(QFocusEvent* event)
{
    QuibBarButton::focusInEvent(event);
    // Focus can arrive without a move or resize, so the ring is cut here as well.
    keepBadgeOverRing();
}

void NoticesBell::moveEvent(QMoveEvent* event)
{
    QuibBarButton::moveEvent(event);
    placeBadge();
}

void NoticesBell::resizeEvent(QResizeEvent* event)
{
    QuibBarButton::resizeEvent(event);
    placeBadge();
}

void NoticesBell::showEvent(QShowEvent* event)
{
    QuibBarButton::showEvent(event);
    refresh();
}

void NoticesBell::hideEvent(QHideEvent* event)
{
    QuibBarButton::hideEvent(event);
    if (m_badge)
        m_badge->hide();
}
