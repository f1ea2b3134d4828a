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
#include "design/kit/inputmodality.h"
#include "design/kit/settingserror.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibbezier.h"
#include "design/motion/quibtransition.h"
#include "design/motion/quibtransitionlayer.h"
#include "model/appmodel.h"
#include "platform/preferences.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "screen/screenparts.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The notice's text, which may be long: laid out once per width and drawn only where it
// is in view, so neither a scroll step nor a repaint lays the whole text out again.
class NoticeText final : public QWidget
{
public:
    NoticeText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFont(QuibFont::subheadline());
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
        Accessibility::Description a11y;
        a11y.role = QAccessible::StaticText;
        a11y.name = [this] { return m_text; };
        Accessibility::describe(this, a11y);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(laidOut(width).height)); }
    QSize sizeHint() const override
    {
        const int w = int(ImportantNoticeLook().cardWidth);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const Laid& laid = laidOut(width());
        QPainter p(this);
        p.setPen(QuibTheme::shared().palette().hint);
        // The first line reaching into the exposed part, then on while the lines are in it.
        const QRect exposed = event->rect();
        const int count = laid.layout->lineCount();
        int first = 0;
        for (int step = count; step > 0;) {
            const int half = step / 2;
            if (laid.layout->lineAt(first + half).rect().bottom() < exposed.top()) {
                first += half + 1;
                step -= half + 1;
            } else {
                step = half;
            }
        }
        for (int i = first; i < count; ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            if (line.rect().top() > exposed.bottom())
                break;
            line.draw(&p, QPointF(0, 0));
        }
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            m_laid.clear();
        QWidget::changeEvent(event);
    }

private:
    struct Laid
    {
        int width = -1;
        double height = 0;
        std::unique_ptr<QTextLayout> layout;
    };

    const Laid& laidOut(int width) const
    {
        for (auto it = m_laid.begin(); it != m_laid.end(); ++it)
            if (it->width == width) {
                std::rotate(m_laid.begin(), it, it + 1);
                return m_laid.front();
            }
        QString plain = m_text;
        plain.replace(u'\n', QChar::LineSeparator);
        auto layout = std::make_unique<QTextLayout>(plain, font());
        // A word wider than the card (a link, a key) breaks rather than running out of it.
        const double leading = QFontMetricsF(font()).leading();
        const double y = wrapAnywhere(*layout, width, leading, Qt::AlignHCenter);
        if (m_laid.size() == kept)
            m_laid.pop_back();
        m_laid.insert(m_laid.begin(), Laid{width, std::max(0.0, y - leading), std::move(layout)});
        return m_laid.front();
    }

    // The scroll area asks at the card's width and at its viewport's, with and without
    // the scroll bar: each is laid out once.
    static constexpr size_t kept = 3;
    QString m_text;
    mutable std::vector<Laid> m_laid;
};

// The cue that more of a scrolled text follows: while the view is not at its end, its
// last lines fade out towards its bottom edge. The scroll bar is transient (it shows only
// while scrolling), and a paragraph that ends right at the edge reads as the end.
class MoreBelowFade final : public QObject
{
public:
    explicit MoreBelowFade(QScrollArea* scroll) : QObject(scroll), m_scroll(scroll)
    {
        QScrollBar* bar = scroll->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &MoreBelowFade::follow);
        connect(bar, &QScrollBar::rangeChanged, this, &MoreBelowFade::follow);
        scroll->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            follow();
        return false;
    }

private:
    void follow()
    {
        QWidget* view = m_scroll->viewport();
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        const bool more = bar->value() < bar->maximum();
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
        if (!more) {
            if (fade)
                view->setGraphicsEffect(nullptr); // deletes it
            return;
        }
        if (!fade) {
            fade = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(fade);
        }
        const int band = std::min(view->height() / 3,
                                  int(std::ceil(2.5 * QFontMetricsF(QuibFont::subheadline()).height())));
        QLinearGradient mask(0, view->height() - band, 0, view->height());
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(1, QColor(0, 0, 0, 40));
        fade->setOpacityMask(mask);
    }

    QScrollArea* m_scroll;
};

} // namespace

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
    return m_unopened ? m_unopened : m_model.importantNotice(m_shown);
}

void ImportantNoticeHost::close(const Notice& notice)
{
    if (m_unopened && m_unopened->id == notice.id) {
        // Back to say its link failed: it was closed once already.
        m_unopened.reset();
        sync(true);
        return;
    }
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
    m_parts.failure = nullptr;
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
    m_parts.ok->setFocus(InputModality::focusReason());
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
    // A long text scrolls by the page from the keyboard too.
    if ((event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) && m_layer) {
        if (auto* scroll = m_layer->content()->findChild<QScrollArea*>(QStringLiteral("noticeText"))) {
            scroll->verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageUp
                                                           ? QAbstractSlider::SliderPageStepSub
                                                           : QAbstractSlider::SliderPageStepAdd);
            return;
        }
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
    // One modal element holding its texts and buttons; the triangle is decoration. A
    // warning reads as an alert, so a reader says what kind of card came; any other reads
    // as a dialog.
    Accessibility::Description a11y;
    a11y.role = notice.isImportant() ? QAccessible::AlertMessage : QAccessible::Dialog;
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

    // The title and the text scroll together where the card would not fit the window
    // (placeCard): however long the service's texts, the icon and the buttons stay in view.
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("noticeText"));
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    auto* texts = new QVBoxLayout(body);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(m_look.textSpacing);
    m_title = notice.title.isEmpty() ? L(QStringLiteral("Важно")) : notice.title;
    auto* title = new QuibTextLabel(
        m_title, QuibFont::headline(), [](const QuibPalette& p) { return p.ink; }, body);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    texts->addWidget(title);
    m_text = notice.text;
    if (!notice.text.isEmpty())
        texts->addWidget(new NoticeText(notice.text, body));
    scroll->setWidget(body);
    // The card's glass shows through, as behind the title.
    body->setAutoFillBackground(false);
    new MoreBelowFade(scroll);
    column->addWidget(scroll);
    // Says a link nothing on the desktop could open; the card then stays, address and all.
    m_parts.failure = new SettingsError(std::nullopt, card);
    column->addWidget(m_parts.failure);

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
            if (UrlOpener::open(link, this, [this, notice](const QUrl& url) { unopened(notice, url); }))
                close(notice);
        });
        buttons->addWidget(m_parts.more);
    }
    column->addLayout(buttons);
    return card;
}

void ImportantNoticeHost::unopened(const Notice& notice, const QUrl& url)
{
    // Closing looked as if it had opened: a card closed before the handler failed comes
    // back, over whatever card came after it.
    if (m_cardId != notice.id) {
        m_unopened = notice;
        sync(false);
    }
    if (m_cardId != notice.id || !m_parts.failure)
        return;
    m_parts.failure->sayUnopened(url);
    placeCard(m_layer);
}

void ImportantNoticeHost::placeCard(QuibTransitionLayer* layer)
{
    if (!layer)
        return;
    QWidget* card = layer->content();
    const int w = std::min(int(m_look.cardWidth), std::max(0, width() - 2 * m_look.sideMargin));
    const auto cardHeight = [card, w] {
        card->layout()->activate();
        return card->hasHeightForWidth() ? card->heightForWidth(w) : card->sizeHint().height();
    };
    // The title and the text take what the window leaves beside the icon and the buttons,
    // and scroll past that: those stay in view.
    auto* scroll = card->findChild<QScrollArea*>(QStringLiteral("noticeText"));
    scroll->setFixedHeight(0);
    const int rest = cardHeight();
    const int room = std::max(0, height() - 2 * m_look.sideMargin - rest);
    const int textWidth = w - 2 * int(m_look.cardPadding);
    const int text = std::min(scroll->widget()->heightForWidth(textWidth), room);
    scroll->setFixedHeight(text);
    const int h = rest + text;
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
