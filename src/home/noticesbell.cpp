#include "noticesbell.h"

#include "core/l10n.h"
#include "design/controls/quibtheme.h"
#include "model/appmodel.h"

#include <QPainter>

NoticesBell::NoticesBell(AppModel& model, std::function<void()> show, QWidget* parent)
    : QuibBarButton(QString(), parent), m_model(model)
{
    setSymbol(QStringLiteral("bell"));
    connect(this, &QAbstractButton::clicked, this, [show = std::move(show)] {
        if (show)
            show();
    });
    connect(&model, &AppModel::noticesChanged, this, &NoticesBell::refresh);
    refresh();
}

int NoticesBell::unread() const
{
    int n = 0;
    for (const Notice& notice : m_model.notices())
        n += notice.isUnread() ? 1 : 0;
    return n;
}

QString NoticesBell::badgeText() const
{
    const int n = unread();
    return n > 9 ? QStringLiteral("9+") : QString::number(n);
}

void NoticesBell::refresh()
{
    const int n = unread();
    setAccessibleName(n > 0 ? L(QStringLiteral("Уведомления, новых: %lld")).replace(QStringLiteral("%lld"), QString::number(n))
                            : L(QStringLiteral("Уведомления")));
    update();
}

void NoticesBell::paintEvent(QPaintEvent* event)
{
    QuibBarButton::paintEvent(event);
    if (unread() == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(int(m_look.badgeFont));
    f.setBold(true);
    p.setFont(f);
    const QString text = badgeText();
    const double w = std::max(m_look.badge, QFontMetricsF(f).horizontalAdvance(text) + 2 * m_look.badgePad);
    const QRectF r(width() - w, 0, w, m_look.badge);
    p.setPen(Qt::NoPen);
    p.setBrush(QuibTheme::shared().palette().orange);
    p.drawRoundedRect(r, m_look.badge / 2, m_look.badge / 2);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}
