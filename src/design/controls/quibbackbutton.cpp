#include "quibbackbutton.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

QuibBackButton::QuibBackButton(QWidget* parent) : QuibPlainButton(L(QStringLiteral("Назад")), parent)
{
    setSymbol(QStringLiteral("chevron.left"));
    setFont(QuibFont::body(QFont::DemiBold));
    setAttribute(Qt::WA_Hover);
}

QMarginsF QuibBackButton::labelPadding() const
{
    return {m_look.padX, m_look.padY, m_look.padX, m_look.padY};
}

bool QuibBackButton::hitButton(const QPoint& pos) const
{
    return quibCapsule(QRectF(rect())).contains(pos);
}

void QuibBackButton::paintBackground(QPainter& painter)
{
    quibGlassEffect(painter, this, quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)),
                    {std::nullopt, true}, underMouse());
}

QuibBackBar::QuibBackBar(QWidget* parent) : QWidget(parent), m_button(new QuibBackButton(this))
{
    const QuibBackLook look;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.barSide, look.barTop, look.barSide, look.barBottom);
    row->setSpacing(0);
    row->addWidget(m_button);
    row->addStretch(1);
}

QuibBackBar* quibBack(QWidget* screen, std::function<void()> dismiss)
{
    // One back control and one Escape per screen: two identical shortcuts would cancel
    // each other out, so a screen that has its bar keeps the first one.
    if (auto* had = screen->findChild<QuibBackBar*>(QString(), Qt::FindDirectChildrenOnly))
        return had;
    auto* bar = new QuibBackBar(screen);
    if (auto* box = qobject_cast<QBoxLayout*>(screen->layout());
        box && box->direction() == QBoxLayout::TopToBottom)
        box->insertWidget(0, bar);
    QObject::connect(bar->button(), &QAbstractButton::clicked, screen, [dismiss] { dismiss(); });
    // Escape is the screen's cancel action, wherever focus is inside it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, bar->button(), &QAbstractButton::click);
    return bar;
}
