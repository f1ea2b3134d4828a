#include "statuspill.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/kit/flagdot.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "platform/accessibility.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

StatusPill::StatusPill(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_spinner([this] { update(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    QuibTheme::follow(this);
    m_fade.setCallback([this] {
        update();
        if (!m_fade.animating())
            apply(); // the old content's spinner may stop now
    });
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &StatusPill::refresh);
    connect(&model, &AppModel::tunnelChanged, this, &StatusPill::onModel);
    connect(&model, &AppModel::selectedChanged, this, &StatusPill::onModel);
    connect(&model, &AppModel::busyChanged, this, &StatusPill::onModel);
    // The first appearance starts the search clock from the current state.
    m_wasSearching = model.phase() == AppModel::Phase::searching;
    if (m_wasSearching)
        m_searchingSince = m_clock();
    m_shown = m_previous = content();
    apply();
    // One line of text; the flag beside a server's name is decoration.
    Accessibility::Description a11y;
    a11y.role = QAccessible::StaticText;
    a11y.name = [this] { return shownOpacity() > 0 ? shownText().trimmed() : QString(); };
    a11y.busy = [this] { return m_shown.spinner || m_shown.trailingSpinner; };
    Accessibility::describe(this, a11y);
}

void StatusPill::setClock(Clock clock)
{
    m_clock = std::move(clock);
    if (m_searchingSince)
        m_searchingSince = m_clock();
    refresh();
}

void StatusPill::onModel()
{
    const bool searching = m_model.phase() == AppModel::Phase::searching;
    if (searching != m_wasSearching) {
        m_wasSearching = searching;
        m_searchingSince = searching ? std::optional<QDateTime>(m_clock()) : std::nullopt;
    }
    refresh();
}

void StatusPill::refresh()
{
    const PillContent next = content();
    const QString timer = next.timerFrom ? elapsedText(next.timerFrom->secsTo(m_clock())) : QString();
    if (next != m_shown) {
        m_previous = m_shown;
        m_shown = next;
        m_fade.jumpTo(0.0);
        m_fade.animateTo(1.0, QuibTiming::easeOut(m_look.fadeSeconds));
        updateGeometry();
        update();
        Accessibility::nameChanged(this);
    } else if (timer != m_shownTimer) {
        update();
    }
    m_shownTimer = timer;
    apply();
}

void StatusPill::apply()
{
    const auto phase = m_model.phase();
    const bool clock = phase == AppModel::Phase::searching || m_shown.timerFrom.has_value();
    const bool run = clock && isVisible();
    if (run && !m_tick.isActive())
        m_tick.start();
    else if (!run)
        m_tick.stop();
    const auto spins = [](const PillContent& c) { return c.spinner || c.trailingSpinner; };
    m_spinner.setRunning(isVisible() && shownOpacity() > 0
                         && (spins(m_shown) || (m_fade.animating() && spins(m_previous))));
}

void StatusPill::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
            c.text = QStringLiteral(" ");
        }
        break;
    case AppModel::Phase::searching: {
        const double elapsed = m_searchingSince ? double(m_searchingSince->msecsTo(m_clock())) / 1000.0 : 0.0;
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
        c.server = shown;
        c.trailing = c.trailingSpinner = true;
        break;
    case AppModel::Phase::on:
        if (shown) {
            c.server = shown;
            c.trailing = true;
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
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString StatusPill::shownText() const
{
    QStringList parts;
    if (m_shown.server)
        parts << plainTitle(*m_shown.server);
    if (!m_shown.text.trimmed().isEmpty())
        parts << L(m_shown.text);
    if (m_shown.timerFrom)
        parts << elapsedText(m_shown.timerFrom->secsTo(m_clock()));
    return parts.join(QLatin1Char(' '));
}

double StatusPill::shownOpacity() const
{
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

QSizeF StatusPill::measure(const PillContent& c) const
{
    const QFontMetricsF fm(QuibFont::subheadline());
    const QFontMetricsF bold(QuibFont::subheadline(QFont::DemiBold));
    double w = 0;
    int items = 0;
    const auto add = [&](double width) {
        w += width;
        ++items;
    };
    if (!c.symbol.isEmpty())
        add(m_look.symbol);
    if (c.spinner)
        add(m_look.spinner);
    if (c.server) {
        add(FlagDot::measure(plainFlag(*c.server), m_look.flagSize).width());
        add(bold.horizontalAdvance(plainTitle(*c.server)));
    }
    if (!c.text.isEmpty())
        add(fm.horizontalAdvance(L(c.text)));
    if (c.trailing)
        add(m_look.dot + m_look.spacing + m_look.trailingMinWidth);
    w += m_look.spacing * std::max(0, items - 1);
    const double h = std::max(fm.height(), FlagDot::measure(QStringLiteral("🌐"), m_look.flagSize).height());
    return {std::ceil(w + 2 * m_look.padX), std::ceil(h + 2 * m_look.padY)};
}

QSize StatusPill::sizeHint() const
{
    return measure(m_shown).toSize();
}

void StatusPill::paintEvent(QPaintEvent*)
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
    const QSizeF size = measure(m_shown);
    const QRectF capsule(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    quibGlassEffect(p, this, quibCapsule(capsule), glass);
    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    if (fade < 1.0) {
        p.setOpacity(opacity * (1.0 - fade));
        paintContent(p, m_previous, capsule);
    }
    p.setOpacity(opacity * fade);
    paintContent(p, m_shown, capsule);
}

void StatusPill::paintContent(QPainter& p, const PillContent& c, const QRectF& capsule) const
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const QColor ink = m_model.vpn() == VpnStatus::connected ? pal.text : pal.hint;
    const QSizeF size = measure(c);
    double x = capsule.center().x() - size.width() / 2 + m_look.padX;
    const double cy = capsule.center().y();
    const auto item = [&](double w) {
        const QRectF r(x, cy - capsule.height() / 2, w, capsule.height());
        x += w + m_look.spacing;
        return r;
    };
    const QFont font = QuibFont::subheadline();
    if (!c.symbol.isEmpty()) {
        const QRectF r = item(m_look.symbol);
        QuibGlyph(c.symbol, m_look.symbol).paint(p, r, ink);
    }
    if (c.spinner) {
        const double s = m_look.spinner;
        m_spinner.paint(p, QRectF(item(s).center() - QPointF(s / 2, s / 2), QSizeF(s, s)), ink);
    }
    if (c.server) {
        const QString flag = plainFlag(*c.server);
        FlagDot::paint(p, item(FlagDot::measure(flag, m_look.flagSize).width()), flag, m_look.flagSize);
        const QFont bold = QuibFont::subheadline(QFont::DemiBold);
        const QString title = plainTitle(*c.server);
        p.setFont(bold);
        p.setPen(ink);
        p.drawText(item(QFontMetricsF(bold).horizontalAdvance(title)), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    if (!c.text.isEmpty()) {
        const QString text = L(c.text);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(item(QFontMetricsF(font).horizontalAdvance(text)), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (c.trailing) {
        const QRectF r = item(m_look.dot + m_look.spacing + m_look.trailingMinWidth);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.brand);
        p.drawEllipse(QRectF(r.left(), cy - m_look.dot / 2, m_look.dot, m_look.dot));
        const QRectF rest(r.left() + m_look.dot + m_look.spacing, r.top(), m_look.trailingMinWidth, r.height());
        if (c.trailingSpinner) {
            m_spinner.paint(p, QRectF(rest.left(), cy - m_look.spinner / 2, m_look.spinner, m_look.spinner), ink);
        } else if (c.timerFrom) {
            const QFont& digits = font;
            p.setFont(digits);
            p.setPen(ink);
            p.drawText(rest, Qt::AlignLeft | Qt::AlignVCenter, elapsedText(c.timerFrom->secsTo(m_clock())));
        }
    }
}
