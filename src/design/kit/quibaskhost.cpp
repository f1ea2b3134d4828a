#include "quibaskhost.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litechoice.h"
#include "design/motion/quibtransitionlayer.h"
#include "platform/desktopprobes.h"
#include "platform/userdefaults.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include "design/kit/focushold.h"
#include "design/kit/focusreplacement.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/readercover.h"
#include "platform/accessibility.h"
#include "platform/announcer.h"

QuibAskHost::QuibAskHost(QWidget* window, UserDefaults& defaults, DesktopProbes& desktop, AskCenter& center)
    : QWidget(window), m_defaults(defaults), m_desktop(desktop), m_center(center)
{
    // It takes the focus only while a question stands: leaving, it is no stop for the
    // focus that Qt hands on from a screen that goes.
    setFocusPolicy(Qt::NoFocus);
    InputModality::follow();
    // A dialog named by its question; the message is its description.
    Accessibility::Description dialog;
    dialog.role = QAccessible::Dialog;
    dialog.name = [this] { return m_title; };
    dialog.description = [this] { return m_message; };
    Accessibility::describe(this, dialog);
    m_card = new QuibGlassSurface(m_look.cardRadius);
    auto* box = new QVBoxLayout(m_card);
    const int pad = int(m_look.cardPadding);
    box->setContentsMargins(pad, pad, pad, pad);
    m_layer = new QuibTransitionLayer(m_card, this);
    m_layer->setShownNow(false);
    connect(m_layer, &QuibTransitionLayer::transitionFinished, this, &QuibAskHost::settleIfGone);
    m_dim.setCallback([this] {
        update();
        settleIfGone();
    });

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QuibAskHost::cancel);

    connect(&m_center, &AskCenter::currentChanged, this, &QuibAskHost::onCurrentChanged);
    connect(&m_center, &AskCenter::answered, this, [this] {
        if (const std::optional<QuibTiming> timing = std::exchange(m_focusOwed, std::nullopt))
            withdraw(QuibTransition::dialog(lite()), *timing);
    });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        retint();
        update();
    });
    window->installEventFilter(this);
    setGeometry(window->rect());
    hide();
    if (m_center.current())
        onCurrentChanged();
}

bool QuibAskHost::lite() const
{
    return LiteChoice::resolve(LiteChoice::stored(m_defaults), m_desktop.reduceMotion(), m_desktop);
}

double QuibAskHost::dimOpacity() const
{
    const bool dark = QuibTheme::shared().palette().dark;
    // The spring may swing past its ends; an opacity may not.
    return std::clamp((dark ? m_look.dimDark : m_look.dimLight) * m_dim.value(), 0.0, 1.0);
}

QWidget* QuibAskHost::card() const
{
    return m_body ? m_card : nullptr;
}

QRect QuibAskHost::cardGeometry() const
{
    return m_layer->geometry();
}

QList<QuibGlassButton*> QuibAskHost::buttons() const
{
    QList<QuibGlassButton*> list;
    for (const auto& [button, destructive] : m_actionButtons)
        list << button;
    if (m_cancel)
        list << m_cancel;
    return list;
}

QuibLift QuibAskHost::cardLift() const
{
    return m_layer->currentLift();
}

void QuibAskHost::cancel()
{
    m_center.answer(std::nullopt);
}

void QuibAskHost::onCurrentChanged()
{
    const auto& ask = m_center.current();
    const QuibTiming timing =
        m_center.animation().value_or(ask ? AskCenter::raiseTiming() : AskCenter::withdrawTiming());
    const QuibTransition transition = QuibTransition::dialog(lite());
    if (ask) {
        const QString title = m_title, message = m_message;
        build(*ask);
        if (!m_showing) {
            // A question the last answer's action asked keeps the control that asked that one.
            if (!m_focusOwed) {
                m_focusBefore = QApplication::focusWidget();
                m_focusReplacement = FocusReplacement::of(m_focusBefore);
            }
            m_focusOwed.reset();
            m_showing = true;
            setFocusPolicy(Qt::StrongFocus);
        }
        show();
        raise();
        // The dialog is named by its question: a reader keeps the name it was last told.
        if (m_title != title)
            Accessibility::nameChanged(this);
        if (m_message != message) {
            QAccessibleEvent redescribed(this, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&redescribed);
        }
        coverBelow(true);
        m_layer->setShownNow(false);
        m_layer->setShown(true, transition, timing);
        m_dim.animateTo(1.0, timing);
        // The focus starts on the first answer that destroys nothing (else "Отмена"), so
        // a habitual Return never deletes; Tab walks the buttons. The ring shows only
        // when the question came from the keyboard.
        QWidget* first = m_cancel;
        for (const auto& [button, destructive] : std::as_const(m_actionButtons))
            if (!destructive) {
                first = button;
                break;
            }
        first->setFocus(InputModality::focusReason());
        QAccessibleEvent opened(this, QAccessible::DialogStart);
        QAccessible::updateAccessibility(&opened);
        return;
    }
    if (!m_showing)
        return;
    m_showing = false;
    setFocusPolicy(Qt::NoFocus);
    QAccessibleEvent closed(this, QAccessible::DialogEnd);
    QAccessible::updateAccessibility(&closed);
    // What was covered comes back and takes the focus before the card leaves: a card that
    // leaves with the focus has Qt hand it to some other control first, and a reader hears it.
    coverBelow(false);
    // An answer's action may change the control that asked (it goes busy, or leaves): the
    // card keeps the focus while it runs, and the focus goes back once it has run, to where
    // it then belongs, not first to the button as it was and then on, which a reader would
    // hear twice.
    if (m_center.answering()) {
        m_focusOwed = timing;
        return;
    }
    withdraw(transition, timing);
}

void QuibAskHost::withdraw(const QuibTransition& transition, const QuibTiming& timing)
{
    giveFocusBack();
    m_layer->setShown(false, transition, timing);
    m_dim.animateTo(0.0, timing);
    settleIfGone();
}

void QuibAskHost::giveFocusBack()
{
    // Back to the control that asked, or to what was drawn in its place; when it has gone
    // (a sign-out swapped the screen), to the first control of what the window shows now.
    // Never left on the leaving card.
    QWidget* back = m_focusBefore;
    if ((!back || !FocusScope::tabbable(back)) && m_focusReplacement)
        back = m_focusReplacement();
    m_focusReplacement = {};
    // A control that waits out of reach (busy) hands it to what holds the focus for it.
    if (back && FocusScope::tabbable(back))
        back->setFocus(InputModality::focusReason());
    else if (!(back && FocusHold::focusInsteadOf(back)) && m_landing)
        m_landing();
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
}

void QuibAskHost::settleIfGone()
{
    if (!m_showing && !m_dim.animating() && !m_layer->animating())
        hide();
}

void QuibAskHost::build(const AskCenter::Ask& ask)
{
    // The old buttons may be inside their own click handler: delete them later.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_actionButtons.clear();
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.outerSpacing);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_look.textSpacing);
    m_title = L(ask.title);
    m_message = ask.message ? L(*ask.message) : QString();
    auto* title = new QuibTextLabel(L(ask.title), QuibFont::headline(), QuibTextLabel::textRole);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    texts->addWidget(title);
    if (ask.message) {
        auto* message = new QuibTextLabel(L(*ask.message), QuibFont::subheadline(), QuibTextLabel::hintRole);
        message->setAlignment(Qt::AlignHCenter);
        message->setWordWrap(true);
        texts->addWidget(message);
    }
    column->addLayout(texts);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(m_look.buttonSpacing);
    for (const QuibAskAction& action : ask.actions) {
        auto* b = new QuibGlassButton(L(action.title), true);
        const QUuid id = action.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { m_center.answer(id); });
        buttons->addWidget(b);
        m_actionButtons.append({b, action.destructive});
    }
    m_cancel = new QuibGlassButton(L(QStringLiteral("Отмена")), false);
    connect(m_cancel, &QAbstractButton::clicked, this, &QuibAskHost::cancel);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    m_card->layout()->addWidget(m_body);
    retint();
    placeCard();
}

void QuibAskHost::retint()
{
    const QuibPalette& p = QuibTheme::shared().palette();
    for (const auto& [button, destructive] : m_actionButtons)
        button->setTint(destructive ? m_look.destructive : p.emeraldStrong);
}

void QuibAskHost::placeCard()
{
    // A window narrower than the card keeps a margin at both sides.
    const int w = std::max(1, std::min(int(m_look.cardWidth), width() - 2 * m_look.windowMargin));
    m_card->layout()->activate();
    const int h = m_card->hasHeightForWidth() ? m_card->heightForWidth(w) : m_card->sizeHint().height();
    m_layer->setGeometry(QRect((width() - w) / 2, (height() - h) / 2, w, h));
}

bool QuibAskHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeCard();
    }
    return QWidget::eventFilter(watched, event);
}

void QuibAskHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(dimOpacity())));
}

void QuibAskHost::mousePressEvent(QMouseEvent* event)
{
    m_pressOnBackdrop = !m_layer->geometry().contains(event->position().toPoint());
}

void QuibAskHost::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onBackdrop = !m_layer->geometry().contains(event->position().toPoint());
    if (m_pressOnBackdrop && onBackdrop && m_center.current())
        cancel();
    m_pressOnBackdrop = false;
}

void QuibAskHost::coverBelow(bool cover)
{
    // What the dialog covers leaves the reader's tree while it stands. The element that
    // speaks announcements is no part of it: given back, it would show again, and a reader
    // would hear the last announcement a second time.
    if (cover) {
        const QWidget* live = Announcer::liveElement(window());
        for (QWidget* w : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != this && w != live && !w->isWindow() && w->isVisible() && !ReaderCover::covered(w)) {
                ReaderCover::setCovered(w, true);
                m_covered << w;
            }
        return;
    }
    for (const auto& w : std::as_const(m_covered))
        ReaderCover::setCovered(w, false);
    m_covered.clear();
}

bool QuibAskHost::focusNextPrevChild(bool next)
{
    if (!m_showing)
        return QWidget::focusNextPrevChild(next);
    // Tab stays inside the dialog: its answers, then "Отмена", round again.
    return FocusScope::cycle(m_card, next) || QWidget::focusNextPrevChild(next);
}
