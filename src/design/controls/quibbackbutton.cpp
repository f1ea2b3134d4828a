#include "quibbackbutton.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"

#include <QBoxLayout>
#include <QEvent>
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

namespace {

bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The bar is made after the screen's controls, so Qt put its button last in their focus
// chain; it stands at the top, so Tab must reach it first: it goes right after the
// window's control before the screen's first.
void leadTabOrder(QWidget* screen, QWidget* button)
{
    QWidget* start = screen->window();
    QWidget* first = nullptr;
    for (QWidget* w = start->nextInFocusChain(); w && w != start && !first; w = w->nextInFocusChain())
        if (w != button && screen->isAncestorOf(w) && takesTab(w))
            first = w;
    if (!first)
        return;
    QWidget* before = first->previousInFocusChain();
    while (before != first && !takesTab(before))
        before = before->previousInFocusChain();
    // With none before it in the window, the button already comes just before it, round
    // the chain's end.
    if (before != button && before != first)
        QWidget::setTabOrder(before, button);
}

// A screen given its bar before it is pushed is a window of its own: Qt reads the button
// at its chain's end as already before the first control (the round closes through the
// screen), and pushing splices the chain in at the screen, button last. So the move waits
// until the screen is in its window.
class TabLead final : public QObject
{
public:
    TabLead(QWidget* screen, QWidget* button) : QObject(screen), m_screen(screen), m_button(button)
    {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_screen && event->type() == QEvent::ParentChange && !m_screen->isWindow()) {
            m_screen->removeEventFilter(this);
            leadTabOrder(m_screen, m_button);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_screen;
    QWidget* m_button;
};

} // namespace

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
    if (screen->isWindow())
        new TabLead(screen, bar->button());
    else
        leadTabOrder(screen, bar->button());
    QObject::connect(bar->button(), &QAbstractButton::clicked, screen, [dismiss] { dismiss(); });
    // Escape is the screen's cancel action, wherever focus is inside it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, bar->button(), &QAbstractButton::click);
    return bar;
}
