#include "importantnoticehost.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focusscope.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibbezier.h"
#include "design/motion/quibtransition.h"
#include "design/motion/quibtransitionlayer.h"
#include "model/appmodel.h"
#include "platform/preferences.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

ImportantNoticeHost::ImportantNoticeHost(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_shown(Prefs::noticePopupShown.value())
{
    m_dim.setCallback([this] {
        update();
        settleIfGone();
    });
    // Return is the card's default action: it presses the card's focused button, else "Понятно".
    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this);
    m_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    for (QShortcut* key : {m_return, m_enter}) {
        key->setContext(Qt::WidgetWithChildrenShortcut);
        key->setEnabled(false);
        connect(key, &QShortcut::activated, this, [this] {
            auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (focused && m_layer && m_layer->isAncestorOf(focused))
                focused->click();
            else if (const auto notice = current())
                close(*notice);
        });
    }
    connect(&m_model, &AppModel::noticesChanged, this, [this] { sync(false); });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
    hide();
    sync(false);
}

std::optional<Notice> ImportantNoticeHost::current() const
{
    return m_model.importantNotice(m_shown);
}

void ImportantNoticeHost::close(const Notice& notice)
{
    m_shown.append(notice.id);
    if (m_shown.size() > 100)
        m_shown = m_shown.mid(m_shown.size() - 100);
    sync(true);
    AppModel::detach(m_model.markImportantShown(notice.id));
}

QWidget* ImportantNoticeHost::card() const
{
    return m_cardId && m_layer ? m_layer->content() : nullptr;
}

QString ImportantNoticeHost::cardTitle() const
{
    return m_cardId ? m_title : QString();
}

QString ImportantNoticeHost::cardText() const
{
    return m_cardId ? m_text : QString();
}

double ImportantNoticeHost::dimOpacity() const
{
    const bool dark = QuibTheme::shared().palette().dark;
    return (dark ? m_look.dimDark : m_look.dimLight) * m_dim.value();
}

void ImportantNoticeHost::sync(bool closing)
{
    const std::optional<Notice> notice = current();
    const std::optional<QString> id = notice ? std::optional<QString>(notice->id) : std::nullopt;
    if (id == m_cardId)
        return;
    const bool lite = LiteGraphics::shared().value();
    const double seconds = lite ? m_look.liteSeconds : closing ? m_look.closeSeconds : m_look.changeSeconds;
    const QuibTiming timing =
        lite ? QuibTiming::easeOut(seconds) : QuibTiming::curve(seconds, QuibBezier::decelerate());
    const QuibTransition transition = QuibTransition::dialog(lite);

    if (m_layer) {
        QuibTransitionLayer* old = m_layer;
        connect(old, &QuibTransitionLayer::transitionFinished, old, [this, old](bool in) {
            if (!in) {
                old->deleteLater();
                settleIfGone();
            }
        });
        // Its buttons may be inside their own click handler: they go with the layer, later.
        old->setAttribute(Qt::WA_TransparentForMouseEvents);
        old->setShown(false, transition, timing);
        m_layer = nullptr;
    }
    m_cardId = id;
    m_parts.ok = nullptr;
    m_parts.more = nullptr;
    for (QShortcut* key : {m_return, m_enter})
        key->setEnabled(bool(notice));
    setAttribute(Qt::WA_TransparentForMouseEvents, !notice);
    if (!notice) {
        m_dim.animateTo(0.0, timing);
        settleIfGone();
        Q_EMIT cardChanged();
        return;
    }
    m_layer = new QuibTransitionLayer(buildCard(*notice), this);
    // Its button takes the focus as the card comes, not once it stands.
    m_layer->setLiveInsertion(true);
    placeCard(m_layer);
    m_layer->setShownNow(false);
    m_layer->show();
    show();
    raise();
    m_layer->setShown(true, transition, timing);
    m_dim.animateTo(1.0, timing);
    // The card holds the keyboard: "Понятно" takes the focus, also from a card before it.
    FocusScope::setFirst(this, m_parts.ok);
    m_parts.ok->setFocus(FocusScope::reason());
    Q_EMIT cardChanged();
}

void ImportantNoticeHost::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the card as "Понятно" does.
    if (event->key() == Qt::Key_Escape && m_cardId) {
        if (const auto notice = current())
            close(*notice);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ImportantNoticeHost::focusNextPrevChild(bool next)
{
    // Tab walks the card's buttons, round again; nothing under the dim is reached.
    if (m_layer && FocusScope::cycle(m_layer, next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

QWidget* ImportantNoticeHost::buildCard(const Notice& notice)
{
    QuibGlass glass;
    QColor tint = QuibTheme::shared().palette().orange;
    tint.setAlphaF(float(m_look.tint));
    glass.tint = tint;
    auto* card = new QuibGlassSurface(m_look.cardRadius, glass);
    // One modal element holding its texts and buttons; the triangle is decoration.
    Accessibility::Description a11y;
    a11y.role = QAccessible::Dialog;
    const QString name = notice.title.isEmpty() ? L(QStringLiteral("Важно")) : notice.title;
    a11y.name = [name] { return name; };
    // Its text is read with its name when the card takes the focus.
    a11y.description = [text = notice.text] { return text; };
    a11y.modal = true;
    Accessibility::describe(card, a11y);
    const int pad = int(m_look.cardPadding);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(m_look.outerSpacing);

    auto* icon = new GlyphView(QStringLiteral("exclamationmark.triangle.fill"), m_look.icon, card);
    icon->setColor(QuibTheme::shared().palette().orange);
    Accessibility::hide(icon);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_look.textSpacing);
    m_title = notice.title.isEmpty() ? L(QStringLiteral("Важно")) : notice.title;
    auto* title = new QuibTextLabel(
        m_title, QuibFont::headline(), [](const QuibPalette& p) { return p.ink; }, card);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    texts->addWidget(title);
    m_text = notice.text;
    if (!notice.text.isEmpty()) {
        auto* text = new QuibTextLabel(notice.text, QuibFont::subheadline(), QuibTextLabel::hintRole, card);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        texts->addWidget(text);
    }
    column->addLayout(texts);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(m_look.buttonSpacing);
    m_parts.ok = new QuibGlassButton(L(QStringLiteral("Понятно")), true, card);
    m_parts.ok->setTint(QuibTheme::shared().palette().orange);
    connect(m_parts.ok, &QAbstractButton::clicked, this, [this, notice] { close(notice); });
    buttons->addWidget(m_parts.ok);
    if (const auto url = safeLink(notice.url)) {
        m_parts.more = new QuibGlassButton(L(QStringLiteral("Подробнее")), false, card);
        const QUrl link = *url;
        connect(m_parts.more, &QAbstractButton::clicked, this, [this, notice, link] {
            UrlOpener::open(link);
            close(notice);
        });
        buttons->addWidget(m_parts.more);
    }
    column->addLayout(buttons);
    return card;
}

void ImportantNoticeHost::placeCard(QuibTransitionLayer* layer)
{
    if (!layer)
        return;
    QWidget* card = layer->content();
    const int w = std::min(int(m_look.cardWidth), std::max(0, width() - 2 * m_look.sideMargin));
    card->layout()->activate();
    const int h = card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height();
    layer->setGeometry(QRect((width() - w) / 2, (height() - h) / 2, w, h));
}

void ImportantNoticeHost::settleIfGone()
{
    if (!m_cardId && !m_dim.animating() &&
        findChildren<QuibTransitionLayer*>(Qt::FindDirectChildrenOnly).isEmpty())
        hide();
    else if (!m_cardId && !m_dim.animating()) {
        bool moving = false;
        for (auto* layer : findChildren<QuibTransitionLayer*>(Qt::FindDirectChildrenOnly))
            moving = moving || layer->animating();
        if (!moving)
            hide();
    }
}

void ImportantNoticeHost::resizeEvent(QResizeEvent*)
{
    for (auto* layer : findChildren<QuibTransitionLayer*>(Qt::FindDirectChildrenOnly))
        placeCard(layer);
}

void ImportantNoticeHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(dimOpacity())));
}

void ImportantNoticeHost::mousePressEvent(QMouseEvent* event)
{
    m_pressOnBackdrop = !(m_layer && m_layer->geometry().contains(event->position().toPoint()));
}

void ImportantNoticeHost::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onBackdrop = !(m_layer && m_layer->geometry().contains(event->position().toPoint()));
    if (m_pressOnBackdrop && onBackdrop) {
        if (const auto notice = current())
            close(*notice);
    }
    m_pressOnBackdrop = false;
}
