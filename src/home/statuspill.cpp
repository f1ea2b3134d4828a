/*
 * Turns the model's connection phase into a one-line capsule and paints it. Model signals and a
 * one-shot timer lead to refresh(), which builds a fresh content, compares it with the one shown,
 * and then cross-fades, repaints only the clock, or does nothing. It ends in apply(), which sets
 * the next tick and runs or stops the spinner. Size hints, painting and the rectangle getters all
 * go through layout(), whose results are kept in m_memo, so whatever changes names or fonts must
 * clear that memo first. Painting records the layout on screen in m_laidOut, and the next tick is
 * compared with it.
 */
#include "statuspill.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/kit/flagdot.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "own/ownstore.h"
#include "platform/accessibility.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {
// Where in its second a time in milliseconds falls (0–999), for negative times too.
qint64 intoSecond(qint64 ms)
{
    // The % operator keeps the sign of its left side, so the second step lifts negatives: -250
    // gives -250, then 750, while 1250 gives 250, then 1250, then 250 again.
    return (ms % 1000 + 1000) % 1000;
}

} // namespace

// The height is taken once here, so drawLine() can centre text without building font metrics at
// each paint.
StatusPill::TextFace::TextFace(const QFont& f) : font(f), height(QFontMetricsF(f).height()) {}

// m_lineHeight reads m_regular and m_look, so both must stay declared before it in the class:
// members are initialised in declaration order, not in the order of this list.
StatusPill::StatusPill(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_spinner([this] { updateSpinners(); }), m_regular(QuibFont::subheadline()),
      m_bold(QuibFont::subheadline(QFont::DemiBold)),
      m_lineHeight(
          std::max(m_regular.height, FlagDot::measure(QStringLiteral("🌐"), m_look.flagSize).height()))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QuibTheme::follow(this);
    // Runs on the fade's steps. While it is under way both contents need redrawing; once it has
    // ended, the outgoing content no longer counts for the spinner.
    m_fade.setCallback([this] {
        update();
        if (!m_fade.animating())
            apply(); // the old content's spinner may stop now
    });
    // One shot at a time: refresh() ends in apply(), which works out the next delay from the clock
    // again, so lateness in one tick does not add up over the following ones.
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer); // a coarse timer may come early, before the turnover
    connect(&m_tick, &QTimer::timeout, this, &StatusPill::refresh);
    // Tunnel reports take their own slot because they may move the clock's turnover; the other two
    // signals only refresh.
    connect(&model, &AppModel::tunnelChanged, this, &StatusPill::onReport);
    connect(&model, &AppModel::selectedChanged, this, &StatusPill::onModel);
    connect(&model, &AppModel::busyChanged, this, &StatusPill::onModel);
    // An own server is named from the own-server list, which may come after its id.
    connect(&OwnStore::shared(), &OwnStore::serversChanged, this, [this] {
        if (!m_memo.holdsServer())
            return;
        // The memo goes first: updateGeometry() leads to new size hints, which would otherwise be
        // laid out with the old name.
        m_memo.forget();
        updateGeometry();
        update();
        Accessibility::nameChanged(this);
    });
    // The first appearance starts the search clock from the current state.
    m_wasSearching = model.phase() == AppModel::Phase::searching;
    if (m_wasSearching)
        m_searchingSince = m_clock();
    // Both contents start equal and the fade starts at 1, so the first paint shows the line at
    // once with nothing to fade from.
    m_shown = m_previous = content();
    apply();
    // One line of text; the flag beside a server's name is decoration.
    Accessibility::Description a11y;
    a11y.role = QAccessible::StaticText;
    // An invisible pill reads as an empty name, so the blank placeholder texts are not announced.
    a11y.name = [this] { return shownOpacity() > 0 ? shownText().trimmed() : QString(); };
    a11y.busy = [this] { return m_shown.spinner || m_shown.trailingSpinner; };
    Accessibility::describe(this, a11y);
}

void StatusPill::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The old phase was measured on the replaced clock, so the digits turn at whole seconds again
    // until a report moves them.
    m_turnPhase = 0;
    // A search under way restarts from zero on the new clock; keeping the old start would mix
    // times of two clocks.
    if (m_searchingSince)
        m_searchingSince = m_clock();
    refresh();
}

void StatusPill::onModel()
{
    const bool searching = m_model.phase() == AppModel::Phase::searching;
    // The start time changes only when the search begins or ends. Other signals during a search,
    // such as a new selection, leave it alone, so the slower texts still count from the true
    // start.
    if (searching != m_wasSearching) {
        m_wasSearching = searching;
        m_searchingSince = searching ? std::optional<QDateTime>(m_clock()) : std::nullopt;
    }
    refresh();
}

void StatusPill::onReport()
{
    // A report that does not come just after a turnover moves the turnover to itself:
    // its digits then change in this frame, and every later second lasts a second.
    if (const PillContent next = content(); next.timerFrom) {
        // With a phase of 0, a report 12340 ms after the start is 340 ms past the turnover, over
        // the 50 allowed, so the phase becomes 340 and the clock reads 12. A report at 14360 is 20
        // ms past and changes nothing. One at 14330 is 10 ms early, which counts as 990, so the
        // phase becomes 330 and the clock already reads 14.
        const qint64 ms = next.timerFrom->msecsTo(m_clock());
        if (intoSecond(ms - m_turnPhase) >= m_look.reportCatchMs)
            m_turnPhase = intoSecond(ms);
    }
    // Comes after the phase is settled, because the refresh in it formats the digits from
    // m_turnPhase.
    onModel();
}

qint64 StatusPill::clockSeconds(const QDateTime& from) const
{
    // The phase is taken off before dividing, so the first second may be longer than the rest: 200
    // ms after the start with a phase of 340 gives -140, shown as 0.
    const qint64 ms = from.msecsTo(m_clock()) - m_turnPhase;
    return ms < 0 ? 0 : ms / 1000;
}

int StatusPill::tickDelay() const
{
    // Search steps have no digits to line up with, so they are simply checked once a second and a
    // new text may come up to about a second late.
    if (!m_shown.timerFrom)
        return 1000;
    // The result lies between 51 and 1050 ms. Right at a turnover it is 1050; a tick that comes 50
    // ms after one gets exactly 1000 and so keeps its place in the second.
    return int(1000 - intoSecond(m_shown.timerFrom->msecsTo(m_clock()) - m_turnPhase) + m_look.reportCatchMs);
}

void StatusPill::refresh()
{
    // The content holds the time the clock started, not its digits, so a plain tick leaves it
    // equal and only the timer text differs.
    const PillContent next = content();
    const QString timer = next.timerFrom ? elapsedText(clockSeconds(*next.timerFrom)) : QString();
    if (next != m_shown) {
        // A change in the middle of a fade starts over from the content just replaced; the one
        // before it is dropped at once.
        m_previous = m_shown;
        m_shown = next;
        m_fade.jumpTo(0.0);
        m_fade.animateTo(1.0, QuibTiming::easeOut(m_look.fadeSeconds));
        updateGeometry();
        update();
        Accessibility::nameChanged(this);
    } else if (timer != m_shownTimer) {
        // Compared with the layout of the last paint, since that is what is on screen. A longer
        // clock, as from 9:59 to 10:00, may need a wider capsule.
        const PillLayout l = layout(m_shown, room());
        if (l.size != m_laidOut.size)
            updateGeometry();
        if (l.differsInClockOnly(m_laidOut)) {
            // Only the digits change: where the old ones were and where the new ones go.
            const QRectF clocks = l.timer | m_laidOut.timer;
            update(clocks.translated(capsuleFor(l.size).topLeft()).toAlignedRect().adjusted(-1, -1, 1, 1));
        } else {
            // A shortened title gets the room the clock leaves: a clock of another width
            // moves the cut, the dot and the digits, even in a capsule of the same size.
            update();
        }
    }
    // Kept on both paths, so a later call within the same second finds equal text and asks for no
    // repaint.
    m_shownTimer = timer;
    apply();
}

// Safe to call repeatedly. A running search tick is left alone, as restarting it at each signal
// would keep putting it off. A connection tick is restarted only when over 5 ms out: if a report
// draws the digits 20 ms after the turnover, the pending tick has 30 ms left but the next useful
// one is 1030 ms away.
void StatusPill::apply()
{
    const auto phase = m_model.phase();
    const bool clock = phase == AppModel::Phase::searching || m_shown.timerFrom.has_value();
    const bool run = clock && isVisible();
    if (!run) {
        m_tick.stop();
    } else if (!m_tick.isActive()) {
        m_tick.start(tickDelay());
    } else if (m_shown.timerFrom && std::abs(m_tick.remainingTime() - tickDelay()) > 5) {
        // The turnover moved, or a report drew it before the tick came.
        m_tick.start(tickDelay());
    }
    const auto spins = [](const PillContent& c) { return c.spinner || c.trailingSpinner; };
    // During a fade the outgoing content may still spin although the new one does not, so both are
    // asked.
    m_spinner.setRunning(isVisible() && shownOpacity() > 0 &&
                         (spins(m_shown) || (m_fade.animating() && spins(m_previous))));
}

void StatusPill::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No ticks ran while the pill was hidden, so the text and digits are brought up to date before
    // it is seen.
    refresh();
}

void StatusPill::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    apply();
}

PillContent StatusPill::content() const
{
    PillContent c;
    const auto& selected = m_model.selected();
    const auto shown = m_model.shownProfile();
    switch (m_model.phase()) {
    case AppModel::Phase::off:
        if (m_model.vpnKnown()) {
            c.symbol = QStringLiteral("hand.tap.fill");
            c.text = QStringLiteral("Нажмите, чтобы защитить трафик");
        } else {
            // The blank goes with the cases where shownOpacity() is 0: nothing is painted, and
            // shownText() leaves it out.
            c.text = QStringLiteral(" ");
        }
        break;
    case AppModel::Phase::searching: {
        const double elapsed = m_searchingSince ? double(m_searchingSince->msecsTo(m_clock())) / 1000.0 : 0.0;
        // The later step is tested first, since 20 seconds would pass both tests. From 8 seconds
        // on, the text replaces even a selected server's name.
        if (elapsed >= m_look.otherWay) {
            c.spinner = true;
            c.text = QStringLiteral("Пробую другой способ подключения…");
        } else if (elapsed >= m_look.slowSearch) {
            c.spinner = true;
            c.text = QStringLiteral("Подключение чуть дольше обычного…");
        } else if (selected) {
            c.server = selected;
            c.trailing = c.trailingSpinner = true;
        } else {
            c.spinner = true;
            c.text = QStringLiteral("Ищу сервер…");
        }
        break;
    }
    case AppModel::Phase::connecting:
        // Taken without a test, unlike the connected phase: with no profile the capsule holds just
        // the dot and the spinner.
        c.server = shown;
        c.trailing = c.trailingSpinner = true;
        break;
    case AppModel::Phase::on:
        if (shown) {
            c.server = shown;
            c.trailing = true;
            // The spinner and the clock share one slot, so only one is set. Without timerFrom the
            // tick stops too.
            if (m_model.improving())
                c.trailingSpinner = true;
            else
                c.timerFrom = m_model.since();
        } else {
            c.text = QStringLiteral(" ");
        }
        break;
    case AppModel::Phase::stopping:
        c.text = QStringLiteral(" ");
        break;
    }
    return c;
}

QString StatusPill::elapsedText(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    // 59 gives 0:59; 3725 gives 1 hour, 62 % 60 = 2 minutes and 5 seconds, shown as 1:02:05.
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString StatusPill::shownText() const
{
    QStringList parts;
    // Uses the full title, so the name read out is not cut when the drawn one is.
    if (m_shown.server)
        parts << serverParts(*m_shown.server).title;
    if (!m_shown.text.trimmed().isEmpty())
        parts << L(m_shown.text);
    if (m_shown.timerFrom)
        parts << elapsedText(clockSeconds(*m_shown.timerFrom));
    return parts.join(QLatin1Char(' '));
}

double StatusPill::shownOpacity() const
{
    // Keep these cases in step with content(): zero here stops the painting and the spinner and
    // empties the accessible name.
    switch (m_model.phase()) {
    case AppModel::Phase::off:
        return m_model.vpnKnown() ? 1.0 : 0.0;
    case AppModel::Phase::searching:
    case AppModel::Phase::connecting:
        return 1.0;
    case AppModel::Phase::on:
        return m_model.shownProfile() ? 1.0 : 0.0;
    case AppModel::Phase::stopping:
        break;
    }
    return 0.0;
}

PillLayout StatusPill::layout(const PillContent& c, double maxWidth) const
{
    // The digits are formatted before the lookup and handed to it, because the content itself
    // stays equal from one second to the next.
    const QString timerText = c.timerFrom ? elapsedText(clockSeconds(*c.timerFrom)) : QString();
    return m_memo.layout(c, maxWidth, timerText, [&] { return measure(c, maxWidth, timerText); });
}

PillLayout StatusPill::measure(const PillContent& c, double maxWidth, const QString& timerText) const
{
    const QFont& font = m_regular.font;
    const QFont& bold = m_bold.font;
    PillLayout l;
    const PillServer* parts = c.server ? &serverParts(*c.server) : nullptr;
    const QString title = parts ? parts->title : QString();
    const double flagWidth = parts ? parts->flagWidth : 0.0;
    const QString text = c.text.isEmpty() ? QString() : L(c.text);
    l.timerText = timerText;
    // The slot is at least 40 wide, so short clocks can change width without resizing the capsule:
    // a clock 32 wide takes 40, one 46 wide takes 46.
    const double rest = c.timerFrom ? std::max(m_look.trailingMinWidth, clockAdvance(font, l.timerText))
                                    : m_look.trailingMinWidth;
    const double trailing = m_look.dot + m_look.spacing + rest;

    // Everything but the title (or the text), then that in what is left of the line.
    double fixed = 2 * m_look.padX;
    int items = 0;
    const auto count = [&](bool shown, double width) {
        if (!shown)
            return;
        fixed += width;
        ++items;
    };
    count(!c.symbol.isEmpty(), m_look.symbol);
    count(c.spinner, m_look.spinner);
    count(c.server.has_value(), flagWidth);
    // The title or text is counted with no width yet, so that its gap is reserved. A spinner with
    // a text gives 32 + 12 + 8 = 52, which leaves the text 148 of a room of 200.
    count(c.server.has_value() || !text.isEmpty(), 0.0);
    count(c.trailing, trailing);
    fixed += m_look.spacing * std::max(0, items - 1);
    // A server's title shortens, and so does a text: a narrow window must not push the
    // capsule out of its column.
    const QFont& lineFont = c.server ? bold : font;
    QString& shown = c.server ? l.title : l.text;
    shown = c.server ? title : text;
    double lineWidth = shown.isEmpty() ? 0.0 : m_memo.advance(lineFont, shown);
    if (fixed + lineWidth > maxWidth) {
        // The room may be smaller than the fixed parts, hence the floor at 0. The cut line is then
        // measured again, as it may be narrower than the space it was given.
        shown = m_memo.elided(lineFont, shown, std::max(0.0, maxWidth - fixed));
        lineWidth = shown.isEmpty() ? 0.0 : m_memo.advance(lineFont, shown);
    }

    const double h = m_lineHeight;
    // Rounded up to whole pixels, so that toSize() in the size hints cannot round the capsule
    // below its content.
    l.size = QSizeF(std::ceil(fixed + lineWidth), std::ceil(h + 2 * m_look.padY));
    const double height = l.size.height(), cy = height / 2;
    double x = m_look.padX;
    // Hands out boxes from left to right with a gap after each. The calls below must match the
    // counts above, or the boxes would run past the computed width.
    const auto item = [&](double w) {
        const QRectF r(x, 0, w, height);
        x += w + m_look.spacing;
        return r;
    };
    if (!c.symbol.isEmpty())
        l.symbol = item(m_look.symbol);
    if (c.spinner) {
        const double s = m_look.spinner;
        l.spinner = QRectF(item(s).center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    }
    if (c.server) {
        l.flag = item(flagWidth);
        l.titleRect = item(lineWidth);
    } else if (!text.isEmpty()) {
        l.textRect = item(lineWidth);
    }
    if (c.trailing) {
        const QRectF r = item(trailing);
        l.dot = QRectF(r.left(), cy - m_look.dot / 2, m_look.dot, m_look.dot);
        // What follows the dot: the spinner sits at the left of this slot and the clock fills it,
        // so swapping them leaves the start in place.
        const QRectF after(r.left() + m_look.dot + m_look.spacing, r.top(), rest, r.height());
        if (c.trailingSpinner)
            l.trailingSpinner = QRectF(after.left(), cy - m_look.spinner / 2, m_look.spinner, m_look.spinner);
        else if (c.timerFrom)
            l.timer = after;
    }
    return l;
}

const PillServer& StatusPill::serverParts(const QString& server) const
{
    return m_memo.server(server, [&] {
        // An own server's id reads as the server's name, with the name's flag.
        const OwnStore& store = OwnStore::shared();
        // A server without a title in the store has its id searched for the flag instead.
        const QString flag = plainFlag(store.title(server).value_or(server));
        return PillServer{server, flag, store.lineTitle(server),
                          FlagDot::measure(flag, m_look.flagSize).width()};
    });
}

void StatusPill::drawLine(QPainter& p, const QRectF& r, const TextFace& face, const QString& text) const
{
    const QStaticText& line = m_memo.line(face.font, text);
    // Set before drawing, as QStaticText lays itself out again when the painter's font is not the
    // one it was prepared for.
    p.setFont(face.font);
    // drawStaticText() takes the top left corner of the text, not its baseline.
    const double top = r.top() + (r.height() - face.height) / 2;
    p.drawStaticText(QPointF(r.left(), top), line);
}

double StatusPill::clockAdvance(const QFont& font, const QString& text) const
{
    // Adds up single characters, exactly as drawClock() steps through them; measuring the whole
    // string could give another width through kerning.
    double width = 0;
    for (const QChar ch : text)
        width += m_memo.advance(font, QString(ch));
    return width;
}

void StatusPill::drawClock(QPainter& p, const QRectF& r, const TextFace& face, const QString& text) const
{
    double x = r.left();
    for (const QChar ch : text) {
        const QString one(ch);
        const double w = m_memo.advance(face.font, one);
        drawLine(p, QRectF(x, r.top(), w, r.height()), face, one);
        x += w;
    }
}

QSize StatusPill::sizeHint() const
{
    // With endless room nothing is shortened, so this is the full line plus 16 on either side.
    return layout(m_shown, std::numeric_limits<double>::infinity()).size.toSize() +
           QSize(2 * m_look.margin, 0);
}

QSize StatusPill::minimumSizeHint() const
{
    return layout(m_shown, 0.0).size.toSize() + QSize(2 * m_look.margin, 0);
}

double StatusPill::room() const
{
    // A pill narrower than its margins would give a negative room: a width of 20 gives -12, raised
    // to 0.
    return std::max(0, width() - 2 * m_look.margin);
}

QRectF StatusPill::capsuleFor(const QSizeF& size) const
{
    return {QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

QRectF StatusPill::capsuleRect() const
{
    return capsuleFor(layout(m_shown, room()).size);
}

QRectF StatusPill::timerRect() const
{
    const PillLayout l = layout(m_shown, room());
    // Layout boxes are relative to the capsule's top left corner, so they are shifted by its place
    // in the pill.
    return l.timer.isNull() ? QRectF() : l.timer.translated(capsuleFor(l.size).topLeft());
}

QString StatusPill::drawnTitle() const
{
    return layout(m_shown, room()).title;
}

QString StatusPill::drawnText() const
{
    return layout(m_shown, room()).text;
}

void StatusPill::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
    case QEvent::FontChange:
        // Cleared before the base class handles the event. The content needs no rebuilding,
        // because its text is looked up only when measured or read.
        m_memo.forget();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void StatusPill::updateSpinners()
{
    if (m_fade.animating()) {
        update(); // both contents are redrawn while they cross-fade
        return;
    }
    const PillLayout l = layout(m_shown, room());
    const QPointF at = capsuleFor(l.size).topLeft();
    for (const QRectF& r : {l.spinner, l.trailingSpinner})
        if (!r.isNull())
            update(r.translated(at).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void StatusPill::paintEvent(QPaintEvent* event)
{
    const double opacity = shownOpacity();
    if (opacity <= 0.0)
        return;
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    const bool connected = m_model.vpn() == VpnStatus::connected;
    QuibGlass glass;
    if (connected) {
        QColor tint = pal.brand;
        tint.setAlphaF(float(m_look.tintOpacity));
        glass.tint = tint;
    }
    // Stored for refresh(), which compares the next tick's layout with it.
    m_laidOut = layout(m_shown, room());
    const QRectF capsule = capsuleFor(m_laidOut.size);
    // The glass keeps the full opacity through a fade; only the contents blend, at 0.25 the old
    // one with 0.75 and the new one with 0.25.
    quibGlassEffect(p, this, quibCapsule(capsule), glass);
    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    if (fade < 1.0) {
        p.setOpacity(opacity * (1.0 - fade));
        paintContent(p, m_previous, capsule, event->rect());
    }
    p.setOpacity(opacity * fade);
    paintContent(p, m_shown, capsule, event->rect());
}

void StatusPill::paintContent(QPainter& p, const PillContent& c, const QRectF& capsule,
                              const QRect& exposed) const
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const QColor ink = m_model.vpn() == VpnStatus::connected ? pal.text : pal.hint;
    // The outgoing content gets its own layout, which may be wider than the new capsule; centring
    // then lets it stand out equally on both sides.
    const PillLayout l = layout(c, room());
    // Each content is centred in the capsule of the one shown.
    const QPointF at(capsule.center().x() - l.size.width() / 2, capsule.top());
    const auto place = [&](const QRectF& r) { return r.translated(at); };
    // A tick repaints only the clock: the parts it does not reach are not drawn at all
    // (a glyph's edge may reach a little past its box).
    const QRectF reach = QRectF(exposed).adjusted(-2, -2, 2, 2);
    const auto shows = [&](const QRectF& r) { return place(r).intersects(reach); };
    if (!c.symbol.isEmpty() && shows(l.symbol))
        QuibGlyph(c.symbol, m_look.symbol).paint(p, place(l.symbol), ink);
    if (c.spinner && shows(l.spinner))
        m_spinner.paint(p, place(l.spinner), ink);
    if (c.server) {
        if (shows(l.flag))
            FlagDot::paint(p, place(l.flag), serverParts(*c.server).flag, m_look.flagSize);
        p.setPen(ink);
        if (shows(l.titleRect))
            drawLine(p, place(l.titleRect), m_bold, l.title);
    }
    if (!l.text.isEmpty() && shows(l.textRect)) {
        p.setPen(ink);
        drawLine(p, place(l.textRect), m_regular, l.text);
    }
    if (c.trailing) {
        // Without this the dot would get an outline in the text's colour. The clock sets the pen
        // again, since text is drawn with it.
        p.setPen(Qt::NoPen);
        p.setBrush(pal.brand);
        if (shows(l.dot))
            p.drawEllipse(place(l.dot));
        if (c.trailingSpinner) {
            if (shows(l.trailingSpinner))
                m_spinner.paint(p, place(l.trailingSpinner), ink);
        } else if (c.timerFrom && shows(l.timer)) {
            p.setPen(ink);
            drawClock(p, place(l.timer), m_regular, l.timerText);
        }
    }
}
