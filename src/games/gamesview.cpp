#include "gamesview.h"

#include "iconcache.h"
#include "remoteicon.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtheme.h"
#include "design/controls/spinnerwheel.h"
#include "design/controls/systemcolors.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "platform/preferences.h"
#include "screen/pollloop.h"
#include "screen/screenparts.h"

#include "retire.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString sep = QStringLiteral(" · ");

QStringList names(const QList<DesktopGame>& games)
{
    QStringList out;
    for (const DesktopGame& g : games)
        out.append(g.name);
    return out;
}

bool all(const QList<DesktopGame>& games, std::optional<bool> DesktopGame::*flag)
{
    for (const DesktopGame& g : games)
        if (!(g.*flag).value_or(false))
            return false;
    return true;
}

} // namespace

std::optional<GamesView::StatusLine> GamesView::status(const GamesState& info)
{
    if (!info.on())
        return std::nullopt;
    const QList<DesktopGame> playing = info.playingGames();
    if (playing.isEmpty())
        return StatusLine{QStringLiteral("Игра не запущена. Когда запустите — сервер подберётся сам."),
                          QStringLiteral("info.circle"), Tone::hint};
    const QString n = names(playing).join(QStringLiteral(", "));
    const QString ok = QStringLiteral("checkmark.circle");
    const QString warn = QStringLiteral("exclamationmark.triangle");
    if (info.node.value_or(QString()).isEmpty())
        return StatusLine{n + QStringLiteral(" · туннель не поднят"), warn, Tone::orange};
    if (all(playing, &DesktopGame::other))
        return StatusLine{n + QStringLiteral(" · серверы игры неизвестны — ближайший и самый быстрый путь"), ok,
                          Tone::teal};
    if (all(playing, &DesktopGame::p2p))
        return StatusLine{n + QStringLiteral(" · матч между игроками — сервер ближайший к вам"), ok, Tone::teal};
    if (info.near.value_or(false))
        return StatusLine{n + QStringLiteral(" · сервер рядом с серверами игры: ") + info.nodeCountry.value_or(QString()),
                          ok, Tone::teal};
    const QStringList available = info.available.value_or(QStringList{});
    for (const QString& c : info.countries.value_or(QStringList{}))
        if (available.contains(c))
            return StatusLine{n + QStringLiteral(" · подбираю сервер рядом с серверами игры…"),
                              QStringLiteral("arrow.clockwise"), Tone::blue};
    return StatusLine{n + QStringLiteral(" · в подписке нет нод рядом с серверами этой игры"), warn, Tone::orange};
}

QString GamesView::subtitle(const DesktopGame& game, const GamesState& info)
{
    QStringList parts;
    if (info.running.value_or(QStringList{}).contains(game.id))
        parts.append(QStringLiteral("Запущена"));
    if (game.direct.value_or(false)) {
        parts.append(QStringLiteral("Серверы в России — лучше без туннеля"));
    } else if (game.other.value_or(false)) {
        parts.append(QStringLiteral("Серверы неизвестны — ближайший и самый быстрый путь"));
    } else if (game.p2p.value_or(false)) {
        parts.append(QStringLiteral("Матч между игроками — ближайший сервер"));
    } else {
        const QStringList available = info.available.value_or(QStringList{});
        QStringList near;
        for (const QString& c : game.countries.value_or(QStringList{}))
            if (available.contains(c) && near.size() < 2)
                near.append(c);
        parts.append(near.isEmpty() ? QStringLiteral("Нод рядом с серверами нет в подписке")
                                    : QStringLiteral("Сервер: ") + near.join(QStringLiteral(", ")));
    }
    return parts.join(sep);
}

std::optional<QString> GamesView::russiaHint(const GamesState& info, const std::optional<SplitState>& split)
{
    const QList<DesktopGame> russian = info.russianGames();
    if (russian.isEmpty() || !split)
        return std::nullopt;
    if (split->enabled.value_or(false) && split->russiaDirect.value_or(false))
        return std::nullopt;
    return names(russian).join(QStringLiteral(", ")) + hintTail;
}

QString GamesView::countLine() const
{
    if (!m_info || m_rescanning)
        return searchingText;
    return foundText + QString::number(m_info->installed.value_or(QStringList{}).size());
}

GamesView::GamesView(Core& core, IconCache& icons, QWidget* parent)
    : QWidget(parent), m_core(core), m_icons(icons)
{
    m_frame = TitledFrame::fill(this, L(titleText));
    QVBoxLayout* column = m_frame->column();
    column->setSpacing(m_look.blockSpacing);

    m_poll = new PollLoop(pollPeriod, [this]() { return load(); }, this);

    // Header: the count and the rescan button.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(m_look.headerGap);
    m_count = new QuibTextLabel(L(searchingText), QuibFont::footnote(), QuibTextLabel::hintRole);
    headerRow->addWidget(m_count, 1);
    m_refresh = new QuibGlassButton(L(refreshText), false);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        detach(rescan());
    });
    headerRow->addWidget(m_refresh);
    column->addWidget(header);

    auto* intro = new QuibTextLabel(L(introText), QuibFont::caption(), QuibTextLabel::hintRole);
    intro->setWordWrap(true);
    column->addWidget(intro);

    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);

    m_spinnerRow = new QWidget;
    auto* spinnerRow = new QHBoxLayout(m_spinnerRow);
    spinnerRow->setContentsMargins(0, m_look.spinnerTop, 0, 0);
    spinnerRow->setSpacing(m_look.spinnerGap);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new SpinnerWheel(m_look.spinner));
    spinnerRow->addWidget(new QuibTextLabel(L(searchingText), QuibFont::footnote(), QuibTextLabel::hintRole));
    spinnerRow->addStretch(1);
    column->addWidget(m_spinnerRow);

    m_content = new QWidget;
    auto* blocks = new QVBoxLayout(m_content);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(m_look.blockSpacing);
    column->addWidget(m_content);

    // The switch shows what the service reported; a flip asks, and the reply moves it.
    m_mode = SettingsRows::toggle(
        modeText, offText, QStringLiteral("bolt.fill"), [this] { return m_info && m_info->on(); },
        [this](bool on) {
            detach(update(on));
        });
    m_overlay = SettingsRows::toggle(
        overlayText, overlayNote, QStringLiteral("gauge.with.dots.needle.33percent"),
        [] { return Prefs::gameOverlay.value(); }, [](bool on) { Prefs::gameOverlay.set(on); });
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::gameOverlay.is(key))
            m_overlay->refresh();
    });
    blocks->addWidget(SettingsRows::section(modeText, QStringLiteral("gamecontroller.fill"), std::nullopt,
                                            {m_mode, SettingsRows::divider(), m_overlay}));

    m_statusRow = new QWidget;
    auto* statusRow = new QHBoxLayout(m_statusRow);
    statusRow->setContentsMargins(m_look.linePad, 0, m_look.linePad, 0);
    statusRow->setSpacing(m_look.lineGap);
    m_statusGlyph = new GlyphView(QStringLiteral("info.circle"), m_look.lineGlyph);
    statusRow->addWidget(m_statusGlyph, 0, Qt::AlignTop);
    m_statusText = new QuibTextLabel(QString(), QuibFont::footnote(), QuibTextLabel::hintRole);
    m_statusText->setWordWrap(true);
    statusRow->addWidget(m_statusText, 1);
    blocks->addWidget(m_statusRow);

    m_hint = new QWidget;
    auto* hint = new QVBoxLayout(m_hint);
    hint->setContentsMargins(m_look.linePad, 0, m_look.linePad, 0);
    hint->setSpacing(m_look.hintGap);
    auto* hintLine = new QHBoxLayout;
    hintLine->setSpacing(m_look.lineGap);
    auto* hintGlyph = new GlyphView(QStringLiteral("arrow.triangle.branch"), m_look.lineGlyph);
    hintGlyph->setColor(m_look.systemBlue);
    hintLine->addWidget(hintGlyph, 0, Qt::AlignTop);
    const QColor blue = m_look.systemBlue;
    m_hintText = new QuibTextLabel(QString(), QuibFont::footnote(), [blue](const QuibPalette&) { return blue; });
    m_hintText->setWordWrap(true);
    hintLine->addWidget(m_hintText, 1);
    hint->addLayout(hintLine);
    m_hintButton = new QuibGlassButton(L(enableText), false);
    hint->addWidget(m_hintButton, 0, Qt::AlignLeft);
    connect(m_hintButton, &QAbstractButton::clicked, this, [this] {
        if (!m_split)
            return;
        detach(enableRussiaDirect(*m_split));
    });
    blocks->addWidget(m_hint);

    auto* games = new QWidget;
    m_gamesHolder = new QVBoxLayout(games);
    m_gamesHolder->setContentsMargins(0, 0, 0, 0);
    m_none = footnoteLine(L(noneText));
    m_gamesHolder->addWidget(m_none);
    blocks->addWidget(games);

    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] { render(); });
    render();
}

GamesView::~GamesView() = default;

void GamesView::setSleeper(NoticeWait::Sleeper sleeper)
{
    m_poll->setSleeper(std::move(sleeper));
}

bool GamesView::polling() const
{
    return m_poll->running();
}

void GamesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_poll->start();
}

void GamesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_poll->stop();
}

template <class Body>
QCoro::Task<> GamesView::askGames(QString method, QString path, Body body, double timeout)
{
    QPointer<GamesView> self(this);
    auto reply = co_await attempt<std::optional<GamesState>>(m_core, std::move(method), std::move(path),
                                                             std::move(body), timeout);
    if (!self)
        co_return;
    if (reply.value) {
        m_info = std::move(*reply.value);
        m_error.reset();
    } else {
        m_error = reply.failure;
    }
}

QCoro::Task<> GamesView::load()
{
    QPointer<GamesView> self(this);
    co_await askGames(QStringLiteral("GET"), QStringLiteral("/api/games"), Core::NoBody{}, readTimeout);
    if (!self)
        co_return;
    render();
    // The split state only feeds the hint: a failed read means none.
    auto split = co_await attemptRead<std::optional<SplitState>>(m_core, QStringLiteral("/api/split"), readTimeout);
    if (!self)
        co_return;
    m_split = std::move(split.value).value_or(std::nullopt);
    render();
}

QCoro::Task<> GamesView::rescan()
{
    QPointer<GamesView> self(this);
    m_rescanning = true;
    render();
    co_await askGames(QStringLiteral("GET"), QStringLiteral("/api/games?refresh=1"), Core::NoBody{}, rescanTimeout);
    if (!self)
        co_return;
    m_rescanning = false;
    render();
}

QCoro::Task<> GamesView::update(bool enabled)
{
    QPointer<GamesView> self(this);
    const GamesSwitch body{enabled};
    co_await askGames(QStringLiteral("POST"), QStringLiteral("/api/games"), body, switchTimeout);
    if (self)
        render();
}

QCoro::Task<> GamesView::enableRussiaDirect(SplitState shown)
{
    QPointer<GamesView> self(this);
    SplitState next = std::move(shown);
    next.enabled = true;
    next.russiaDirect = true;
    auto split = co_await attempt<std::optional<SplitState>>(m_core, QStringLiteral("POST"), QStringLiteral("/api/split"),
                                                             std::move(next), splitTimeout);
    if (!self)
        co_return;
    if (split.value)
        m_split = std::move(*split.value);
    else
        m_error = split.failure;
    render();
}

void GamesView::render()
{
    m_count->setText(L(countLine()));
    m_refresh->setEnabled(!m_rescanning && m_info.has_value());
    m_errorLine->setText(m_error);
    m_spinnerRow->setVisible(!m_info && !m_error);
    const bool appearing = m_info && m_content->isHidden();
    m_content->setVisible(m_info.has_value());
    if (!m_info)
        return;
    const GamesState& info = *m_info;

    m_mode->texts()->subtitle()->setText(L(info.on() ? onText : offText));
    m_mode->refresh();
    m_overlay->refresh();
    // Content that comes into view shows its switches where they are, without a slide.
    if (appearing) {
        m_mode->control()->setOn(m_mode->shown(), true);
        m_overlay->control()->setOn(m_overlay->shown(), true);
    }

    const std::optional<StatusLine> line = status(info);
    m_statusRow->setVisible(line.has_value());
    if (line) {
        const QuibPalette& p = QuibTheme::shared().palette();
        const QColor color = line->tone == Tone::hint     ? p.hint
                             : line->tone == Tone::orange ? p.orange
                             : line->tone == Tone::teal   ? SystemColors::teal()
                                                          : m_look.systemBlue;
        m_statusGlyph->setSymbol(line->symbol);
        m_statusGlyph->setColor(color);
        m_statusText->setRole([color](const QuibPalette&) { return color; });
        m_statusText->setText(L(line->text));
    }

    const std::optional<QString> hint = russiaHint(info, m_split);
    m_hint->setVisible(hint.has_value());
    if (hint) {
        m_hintText->setText(displayableText(*hint));
        // The button alone says only "enable": the reader hears what it enables.
        m_hintButton->setAccessibleName(L(enableText) + u' ' + m_hintText->text());
    }

    renderGames();
}

void GamesView::renderGames()
{
    const GamesState& info = *m_info;
    const QList<DesktopGame> shown = info.shownGames();
    const QStringList icons = info.icons.value_or(QStringList{});
    QStringList rows;
    for (const DesktopGame& g : shown) {
        const QString icon = icons.contains(g.id) ? IconCache::gamePath(g.id) : QStringLiteral("-");
        rows.append(g.name + u'|' + subtitle(g, info) + u'|' + icon);
    }
    m_none->setVisible(shown.isEmpty());
    // Rebuilt only when a row changed, so icons already shown stay.
    if (rows == m_rowsShown && (m_gamesSection != nullptr) == !rows.isEmpty())
        return;
    if (m_gamesSection)
        retire(std::exchange(m_gamesSection, nullptr));
    m_rowsShown = rows;
    if (shown.isEmpty())
        return;
    m_gamesSection = SettingsRows::section(hereText, QStringLiteral("desktopcomputer"));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const DesktopGame& g = shown.at(i);
        if (i > 0)
            m_gamesSection->addRow(SettingsRows::divider());
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(m_look.rowPadX, m_look.rowPadY, m_look.rowPadX, m_look.rowPadY);
        line->setSpacing(m_look.rowSpacing);
        std::optional<QString> path;
        if (icons.contains(g.id))
            path = IconCache::gamePath(g.id);
        line->addWidget(new RemoteIcon(path, QStringLiteral("gamecontroller"), m_icons));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(m_look.lineSpacing);
        auto* name = new QuibTextLabel(displayableText(g.name), QuibFont::body(), QuibTextLabel::textRole);
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        texts->addWidget(name);
        auto* sub = new QuibTextLabel(L(subtitle(g, info)), QuibFont::caption(), QuibTextLabel::hintRole);
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        m_gamesSection->addRow(row);
    }
    m_gamesHolder->addWidget(m_gamesSection);
}

QString GamesView::countShown() const
{
    return m_count->text();
}

QString GamesView::errorShown() const
{
    return m_errorLine->isVisibleTo(this) ? m_errorLine->text() : QString();
}

bool GamesView::spinnerShown() const
{
    return m_spinnerRow->isVisibleTo(this);
}

bool GamesView::contentShown() const
{
    return m_content->isVisibleTo(this);
}

QString GamesView::statusShown() const
{
    return m_content->isVisibleTo(this) && m_statusRow->isVisibleTo(this) ? m_statusText->text() : QString();
}

QColor GamesView::statusColor() const
{
    return m_statusGlyph->color();
}

QString GamesView::hintShown() const
{
    return m_content->isVisibleTo(this) && m_hint->isVisibleTo(this) ? m_hintText->text() : QString();
}

QStringList GamesView::rowsShown() const
{
    return m_gamesSection && m_content->isVisibleTo(this) ? m_rowsShown : QStringList{};
}

QString GamesView::noneShown() const
{
    return m_content->isVisibleTo(this) && m_none->isVisibleTo(this) ? m_none->text() : QString();
}
