/*
 * Builds the screen of one own server and keeps it current. Showing the view starts the poll and
 * hiding it stops the poll; a change in OwnStore leads to rebuild(), which looks up this server's
 * record with s() and, if it differs from the one on screen, replaces the rows. The rows hand
 * their values to copy(), which fills the clipboard and passes the key to setCopied(). That method
 * alone moves the confirmation: it sets the badge's text, runs the layer's transition and arms the
 * timer that closes it.
 */
#include "ownserverview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibtransitionlayer.h"
#include "model/appmodel.h"
#include "ownaction.h"
#include "owncardtexts.h"
#include "owncopyrows.h"
#include "ownflag.h"
#include "ownpoll.h"
#include "ownstore.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/haptics.h"
#include "screen/fitrow.h"
#include "screen/quibscreen.h"
#include "screen/screenparts.h"
#include "screen/scrollpage.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// sizeHint() measures with this font and paintEvent() draws with it; two different fonts would cut
// the text or leave a gap.
QFont badgeFont()
{
    return QuibFont::subheadline(QFont::DemiBold);
}

// The timer is bound to the context object: when that object is deleted first, Qt drops the
// wake-up. setCopied() and the destructor cancel a wait in this way.
AppModel::Sleeper realSleeper()
{
    return [](std::chrono::milliseconds duration, QObject* context, std::function<void()> wake) {
        QTimer::singleShot(duration, Qt::PreciseTimer, context, std::move(wake));
    };
}

} // namespace

OwnCopiedBadge::OwnCopiedBadge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The capsule lies over the top edge of the page, so clicks must pass through to what is
    // beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QuibTheme::follow(this);
}

void OwnCopiedBadge::setText(const QString& text)
{
    m_text = text;
    // It paints its text: a reader finds it by this name.
    setAccessibleName(text);
    // The size hint depends on the text. The view calls placeBadge() right after this to apply the
    // new size.
    updateGeometry();
    update();
}

QSize OwnCopiedBadge::sizeHint() const
{
    // The check mark is a square as high as the font, so the width is glyph, gap, text and two
    // side pads. With a font 20 high and a text 100 wide that is 20 + gap + 100 + 32, and the
    // height is 20 + 2 * 10 = 40. Both are rounded up so that no fraction of a pixel is cut from
    // the text.
    const QFontMetricsF fm(badgeFont());
    const double g = fm.height();
    const double w = g + QuibButtonLabel::symbolGap + fm.horizontalAdvance(m_text) + 2 * m_look.badgePadX;
    return QSize(int(std::ceil(w)), int(std::ceil(fm.height() + 2 * m_look.badgePadY)));
}

void OwnCopiedBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuibPalette& palette = QuibTheme::shared().palette();
    QuibGlass glass;
    QColor tint = palette.brand;
    tint.setAlphaF(float(m_look.badgeTint));
    glass.tint = tint;
    quibGlassEffect(p, this, quibCapsule(QRectF(rect())), glass);
    const QFontMetricsF fm(badgeFont());
    const double g = fm.height();
    // Centres the glyph vertically: in a badge 40 high a glyph of 20 starts at 10.
    const QRectF glyph(m_look.badgePadX, (height() - g) / 2, g, g);
    QuibGlyph(QStringLiteral("checkmark.circle.fill"), g).paint(p, glyph, palette.ink);
    p.setFont(badgeFont());
    p.setPen(palette.ink);
    const double x = glyph.right() + QuibButtonLabel::symbolGap;
    // The rectangle runs to the right edge, but the text is aligned left and sizeHint() counted
    // the right pad, so the pad stays free.
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_text);
}

// The poll is a child of the view and goes with it. Its interval callback takes the pause from a
// fresh look, not from m_look, so it holds no pointer to the view.
OwnServerView::OwnServerView(AppModel& model, const OwnServer& server, QWidget* parent)
    : QWidget(parent), m_model(model), m_server(server), m_sleeper(realSleeper()),
      m_parts{.poll = new OwnPoll(
                  model.core(), [] { return std::chrono::milliseconds(OwnServerViewLook().pollMs); }, this)}
{
    auto* inner = new QWidget;
    // The title bar every pushed screen shares: the title on the left, under "Назад".
    QVBoxLayout* innerColumn = titledScreen(inner, L(QStringLiteral("Свой сервер"))).outer;
    setWindowTitle(inner->windowTitle());

    m_parts.scroll = screenScroll();
    auto* page = new ScrollPage;
    auto* pageRow = new QHBoxLayout(page);
    // The bottom margin is 16 + 60 = 76, which lets the last row scroll well clear of the window's
    // edge.
    pageRow->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.extraBottom);
    m_parts.column = new QWidget;
    // In a wide window the column stops at 560; the side margins add 32, so it stops growing once
    // the page is 592 wide.
    m_parts.column->setMaximumWidth(m_look.maxWidth);
    m_rows = new QVBoxLayout(m_parts.column);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(m_look.spacing);
    pageRow->addWidget(m_parts.column);
    m_parts.scroll->setWidget(page);
    innerColumn->addWidget(m_parts.scroll, 1);
    quibBack(inner, [this] { dismiss(); });

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(quibScreen(inner, model));

    // The badge's layer is a child of the view but not part of the frame layout, so it floats over
    // the page and placeBadge() must position it by hand.
    m_badge = new OwnCopiedBadge;
    m_badgeLayer = new QuibTransitionLayer(m_badge, this);
    m_badgeLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badgeLayer->setShownNow(false);
    m_badgeLayer->hide();
    // The layer may be hidden once the leaving transition has ended, but not when another key was
    // set in the meantime: then the badge is needed again.
    connect(m_badgeLayer, &QuibTransitionLayer::transitionFinished, this, [this](bool in) {
        if (!in && !m_copied)
            m_badgeLayer->hide();
    });

    // This comes last because rebuild() uses m_rows and the scroll area, which have to exist by
    // then.
    connect(&OwnStore::shared(), &OwnStore::serversChanged, this, &OwnServerView::rebuild);
    rebuild();
}

OwnServerView::~OwnServerView()
{
    // The wait object is the context of the pending wake-up, so it is ended before the view's
    // members go. With no wait running the pointer is null and the delete does nothing.
    delete m_confirmWait;
}

// Serves both the poll and the confirmation, hence the copy before the move. A confirmation
// already waiting keeps the sleeper it was started with.
void OwnServerView::setSleeper(AppModel::Sleeper sleeper)
{
    m_sleeper = sleeper;
    m_parts.poll->setSleeper(std::move(sleeper));
}

// Matches by nodeId, so a renamed server is still found. Returns a copy, which stays good when the
// store replaces its list. The fallback m_server is the record from the constructor and is not
// refreshed.
OwnServer OwnServerView::s() const
{
    for (const OwnServer& candidate : OwnStore::shared().servers()) {
        if (candidate.nodeId == m_server.nodeId)
            return candidate;
    }
    return m_server;
}

// Polls often bring an unchanged record; comparing with m_shown then leaves the rows alone. On the
// first call m_shown is empty, so the rows are built whatever the record holds.
void OwnServerView::rebuild()
{
    const OwnServer now = s();
    if (m_shown == now)
        return;
    m_shown = now;
    // Read before the rows go, since taking them out can shrink the scroll range and move the
    // position.
    const int scrolled = m_parts.scroll->verticalScrollBar()->value();
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the screen at once; freed once whatever runs now has returned.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting it does not delete its
        // widget. The stretch at the end has no widget, so for it this is all there is to free.
        delete item;
    }

    // The explanation sits closer to the section above it than the column's spacing.
    auto* first = new QWidget;
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    // 24 - 12 = 12 between the header section and the explanation, against 24 between the other
    // blocks.
    firstColumn->setSpacing(m_look.spacing - m_look.downGap);
    firstColumn->addWidget(buildHeaderSection(now));
    if (now.state == u"down") {
        auto* down = new QuibTextLabel(L(downText), QuibFont::footnote(),
                                       [](const QuibPalette& p) { return p.orange; });
        down->setWordWrap(true);
        down->setContentsMargins(m_look.downInset, 0, m_look.downInset, 0);
        down->setObjectName(QStringLiteral("downText"));
        firstColumn->addWidget(down);
    }
    m_rows->addWidget(first);
    m_rows->addWidget(socksSection(now));
    // Takes up the spare height, so that few rows stay at the top of a tall window.
    m_rows->addStretch(1);
    m_parts.column->updateGeometry();
    m_parts.scroll->verticalScrollBar()->setValue(scrolled);
}

// Makes a new OwnAction each time and stores it in m_parts.action, so a pointer read from parts()
// before a rebuild must not be used after it. The address and protocol rows, each with its
// divider, appear when there is something to show.
QWidget* OwnServerView::buildHeaderSection(const OwnServer& s)
{
    auto* section = SettingsRows::section(QStringLiteral("Свой сервер"), QStringLiteral("server.rack"));
    section->setObjectName(QStringLiteral("serverSection"));

    const SettingsRowsLook rows;
    // In a narrow window the control goes under the name rather than squeezing it.
    auto* header = new FitRow(m_look.headerSpacing);
    header->setContentsMargins(rows.side, rows.rowPadY, rows.side, rows.rowPadY);
    auto* label = new QWidget;
    auto* labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(m_look.headerSpacing);
    labelRow->addWidget(new OwnFlag(ownFlag(s), m_look.flag), 0, Qt::AlignVCenter);
    auto* texts = new OwnCardTexts(3);
    texts->setTexts(ownDisplayName(s.name), s.state);
    labelRow->addWidget(texts, 1);
    // The least width of flag, gap and texts: 32 + 12 + 96 = 140. FitRow gets it as the limit for
    // the label's cell.
    const int least = int(std::ceil(m_look.flag)) + m_look.headerSpacing + m_look.leastTexts;
    header->addWidget(label, FitRow::Cell{1, {}, least});
    m_parts.action = new OwnAction(m_model, s);
    header->addWidget(m_parts.action, FitRow::Cell{0, Qt::AlignRight | Qt::AlignVCenter});
    section->addRow(header);

    const OwnCopy copier = [this](const QString& key, const QString& value) { copy(key, value); };
    if (s.host && !s.host->isEmpty()) {
        section->addRow(SettingsRows::divider());
        section->addRow(new OwnFieldRow(QStringLiteral("globe"), QStringLiteral("Адрес"), *s.host, copier));
    }
    if (s.protocols && !s.protocols->isEmpty()) {
        section->addRow(SettingsRows::divider());
        // The service's names, each kept in its own direction inside our list.
        QStringList names;
        for (const QString& name : *s.protocols)
            names << isolatedText(name);
        section->addRow(SettingsRows::info(QStringLiteral("Протоколы"), names.join(QStringLiteral(" · ")),
                                           QStringLiteral("antenna.radiowaves.left.and.right")));
    }
    return section;
}

// Without SOCKS the section stays and holds a single row saying it is off. Both forms carry the
// same object name, so a search by name finds either.
QWidget* OwnServerView::socksSection(const OwnServer& s)
{
    if (!s.socks) {
        auto* section = SettingsRows::section(QStringLiteral("SOCKS5"), QStringLiteral("network"));
        section->addRow(
            SettingsRows::info(QStringLiteral("SOCKS выключен"), QString(), QStringLiteral("network")));
        section->setObjectName(QStringLiteral("socksSection"));
        return section;
    }
    const OwnSocks5 socks = *s.socks;
    auto* section = SettingsRows::section(QStringLiteral("SOCKS5"), QStringLiteral("network"),
                                          QStringLiteral("Для браузера и программ без нашего приложения."));
    section->setObjectName(QStringLiteral("socksSection"));
    const OwnCopy copier = [this](const QString& key, const QString& value) { copy(key, value); };
    QList<QWidget*> rows;
    auto* address = new OwnFieldRow(QStringLiteral("globe"), QStringLiteral("Адрес"), socks.host, copier);
    // The server's own address row may read the same: the section tells them apart.
    address->copyButton()->setAccessibleName(L(QStringLiteral("Копировать")) + QStringLiteral(": SOCKS5 ") +
                                             L(QStringLiteral("Адрес")) + u' ' + socks.host);
    rows << address;
    rows << new OwnFieldRow(QStringLiteral("number.square.fill"), QStringLiteral("Порт"),
                            QString::number(socks.port), copier);
    if (socks.user && !socks.user->isEmpty())
        rows << new OwnFieldRow(QStringLiteral("person.fill"), QStringLiteral("Логин"), *socks.user, copier);
    // The new row is given m_showPass, so a password the user has revealed stays revealed when the
    // rows are rebuilt.
    if (socks.password && !socks.password->isEmpty())
        rows << new OwnPasswordRow(
            *socks.password, m_showPass, [this] { togglePassword(); }, copier);

    auto* all = new QuibPlainButton;
    all->setContent(SettingsRows::rowLabel(QStringLiteral("Скопировать всё"), QStringLiteral("socks5://…"),
                                           QStringLiteral("doc.on.doc"), false));
    all->setAccessibleName(L(QStringLiteral("Скопировать всё")));
    all->setObjectName(QStringLiteral("copyAll"));
    // The address is worked out once and captured by value. A changed record rebuilds the rows,
    // and the new button then captures the new address.
    const QString url = socksURL(socks);
    connect(all, &QAbstractButton::clicked, this, [this, url] { copy(QStringLiteral("Всё"), url); });
    rows << all;

    // The rows are collected first because login and password are optional; dividers then go
    // between rows only. Address, port and the copy-all row alone make three rows and two
    // dividers.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            section->addRow(SettingsRows::divider());
        section->addRow(rows[i]);
    }
    return section;
}

// Switches the row in place, without a rebuild. Rows dropped by rebuild() have lost their parent,
// so findChildren() does not meet them; with no password listed it finds none.
void OwnServerView::togglePassword()
{
    m_showPass = !m_showPass;
    for (auto* row : findChildren<OwnPasswordRow*>())
        row->revealButton()->setShown(m_showPass);
}

// The clipboard is written on each call, but setCopied() ignores the key already shown. Copying
// the same field twice in a row therefore neither restarts the timer nor repeats the announcement.
void OwnServerView::copy(const QString& key, const QString& value)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(value);
    setCopied(key);
}

// The badge's text is not cleared when it leaves, so this alone does not tell whether a
// confirmation is showing.
QString OwnServerView::confirmationText() const
{
    return m_badge->text();
}

bool OwnServerView::confirmationShown() const
{
    return m_badgeLayer->isShown();
}

bool OwnServerView::confirmationMoving() const
{
    return m_badgeLayer->animating();
}

// A key opens the confirmation, nullopt closes it. From nothing to "Порт" the badge comes in and a
// wait of 1500 ms starts. If "Логин" follows during that wait, the text changes to it and the
// nested call below starts the closing at once, with no new wait.
void OwnServerView::setCopied(std::optional<QString> key)
{
    if (key == m_copied)
        return;
    // Must be worked out before m_copied is overwritten, as it compares the old key with the new
    // one.
    const bool replaced = m_copied.has_value() && key.has_value();
    m_copied = key;
    Haptics::shared().request(Haptics::Kind::success);
    // Listeners run before the badge is touched: copied() already gives the new key, while
    // confirmationText() still gives the old text.
    Q_EMIT copiedChanged();

    // Reduced motion takes precedence and gives a plain fade; otherwise the lite setting shapes
    // the enter and exit transition.
    const bool lite = LiteGraphics::shared().value() || DesktopProbes::shared().reduceMotion();
    const QuibTransition transition = DesktopProbes::shared().reduceMotion()
                                          ? QuibTransition::fade()
                                          : QuibTransition::enterExit(lite, true);
    if (key) {
        const QString text = L(QStringLiteral("Скопировано")) + QStringLiteral(": ") + L(*key);
        // Text first, then place: the badge's width comes from its text.
        m_badge->setText(text);
        placeBadge();
        m_badgeLayer->show();
        m_badgeLayer->raise();
        m_badgeLayer->setShown(true, transition, QuibTiming::spring(m_look.copyResponse, m_look.copyDamping));
        Announcer::shared().announce(text, m_badge);
    } else {
        // The layer stays visible while it leaves; the transitionFinished handler from the
        // constructor hides it afterwards.
        m_badgeLayer->setShown(false, transition,
                               QuibTiming::spring(m_look.closeResponse, m_look.closeDamping));
    }

    // The confirmation's timer belongs to the key it shows: a new key cuts the old
    // timer short, and a timer cut short closes the confirmation at once.
    ++m_confirmGeneration;
    delete m_confirmWait;
    if (replaced) {
        setCopied(std::nullopt);
        return;
    }
    if (!key)
        return;
    // Each wait gets its own context object, so deleting it cancels that one wait and nothing
    // else.
    m_confirmWait = new QObject(this);
    // A second guard, for a sleeper that wakes in spite of a deleted context. A wait started at
    // generation 1 does nothing once a later change has raised the counter to 2.
    const quint64 generation = m_confirmGeneration;
    QPointer<OwnServerView> self(this);
    m_sleeper(std::chrono::milliseconds(m_look.confirmMs), m_confirmWait, [self, generation] {
        if (self && self->m_confirmGeneration == generation)
            self->setCopied(std::nullopt);
    });
}

// Centres the badge: in a view 400 wide a badge of 180 starts at 110, 8 below the top. It must run
// whenever the text or the view's size changes.
void OwnServerView::placeBadge()
{
    const QSize size = m_badge->sizeHint();
    m_badgeLayer->setGeometry((width() - size.width()) / 2, int(m_look.badgeTop), size.width(),
                              size.height());
}

void OwnServerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

// A further show event while the poll is running leaves its current cycle undisturbed.
void OwnServerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_parts.poll->running())
        m_parts.poll->restart();
}

// A hidden view does not poll; the next showEvent() starts the loop again.
void OwnServerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_parts.poll->stop();
}

// Pops the nearest NavStack above this view and ends there, so an outer stack keeps its pages.
// Outside a stack it does nothing.
void OwnServerView::dismiss()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<NavStack*>(w)) {
            stack->pop();
            return;
        }
    }
}
