/*
 * Puts one chat bubble on the left or right of its row and animates its arrival. setMessage stores
 * the message and lays the row out again only on first use or when the side changes. enter takes
 * the stored role to pick the corner the bubble grows from, so the message has to be set before
 * it. One animated value then drives a temporary effect on the bubble until the run ends.
 */
#include "supportmessagerow.h"

#include "platform/desktopprobes.h"
#include "supportmessagebubble.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace {

// Draws the bubble part-way in. Set only while it comes in, so a bubble at rest costs
// nothing extra.
class EnterEffect final : public QGraphicsEffect
{
public:
    EnterEffect(bool right, QObject* parent) : QGraphicsEffect(parent), m_right(right) {}
    void setProgress(double t)
    {
        m_t = std::clamp(t, 0.0, 1.0);
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        const SupportEnterLook look;
        // Halfway in, m_t is 0.5 and the scale is 0.96 + 0.04 × 0.5 = 0.98.
        const double scale = look.fromScale + (1.0 - look.fromScale) * m_t;
        const QRectF shown(offset, pixmap.deviceIndependentSize());
        const QPointF anchor = m_right ? shown.bottomRight() : shown.bottomLeft();
        painter->save();
        // The pixmap and its offset are already in device coordinates, so keeping the painter's
        // own transform would apply it twice.
        painter->setWorldTransform(QTransform());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setOpacity(m_t);
        // Moving the anchor to the origin and back keeps that corner fixed while the rest scales.
        painter->translate(anchor);
        painter->scale(scale, scale);
        painter->translate(-anchor);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    bool m_right;
    double m_t = 0.0;
};

} // namespace

SupportMessageRow::SupportMessageRow(const SupportChatLook& look)
    : m_look(look), m_bubble(new SupportMessageBubble(look))
{
    m_line = new QHBoxLayout(this);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->setSpacing(0);
    m_bubble->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SupportMessageRow::enter()
{
    if (DesktopProbes::shared().reduceMotion())
        return;
    // The old callback holds the previous effect, which setGraphicsEffect deletes, so it is
    // dropped before the value moves.
    m_enter.setCallback({});
    m_enter.jumpTo(0.0);
    auto* effect = new EnterEffect(SupportRules::onRight(m_message.role), m_bubble);
    m_bubble->setGraphicsEffect(effect);
    m_enter.setCallback([this, effect] {
        effect->setProgress(m_enter.value());
        if (!m_enter.animating())
            m_bubble->setGraphicsEffect(nullptr); // deletes the effect
    });
    m_enter.animateTo(1.0, SupportEnterLook{}.timing);
}

void SupportMessageRow::setMessage(const SupportMessage& m)
{
    // A default message equals the initial m_message, so m_placed makes the first call lay the row
    // out even then.
    if (m_placed && m == m_message)
        return;
    const bool right = SupportRules::onRight(m.role);
    // Has to be worked out before m_message is overwritten, since it compares the old side with
    // the new.
    const bool move = !m_placed || right != SupportRules::onRight(m_message.role);
    m_message = m;
    m_bubble->setMessage(m);
    if (move)
        place(right);
    m_placed = true;
}

void SupportMessageRow::place(bool right)
{
    while (QLayoutItem* item = m_line->takeAt(0))
        delete item; // the bubble itself stays
    if (right) {
        // The fixed spacing keeps at least freeSide open; the stretch takes whatever width the
        // bubble leaves.
        m_line->addSpacing(m_look.freeSide);
        m_line->addStretch(1);
        m_line->addWidget(m_bubble, 0);
    } else {
        m_line->addWidget(m_bubble, 0);
        m_line->addStretch(1);
        m_line->addSpacing(m_look.freeSide);
    }
}
