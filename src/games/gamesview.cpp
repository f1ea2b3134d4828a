/*
 * Shows the game report and its switches, and polls the service while the screen is shown. Show
 * and hide start and stop the poll loop, whose step is the load of GameMode; buttons and the mode
 * switch start further requests there. Each of them ends in the changed signal, and render redraws
 * from the stored state, so handlers do not set widgets themselves. The game rows are the
 * exception to plain updating: they are rebuilt as a whole, and only when their content differs
 * from what was last built. The overlay switch works on a local preference and involves no
 * request.
 */
#include "gamesview.h"

#include "gamemode.h"
#include "iconcache.h"
#include "remoteicon.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtheme.h"
#include "design/controls/spinnerwheel.h"
#include "design/controls/systemcolors.h"
#include "design/kit/focushold.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "platform/preferences.h"
#include "screen/pollloop.h"
#include "screen/screenparts.h"

#include "retire.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

GamesView::GamesView(Core& core, IconCache& icons, QWidget* parent)
    : QWidget(parent), m_mode(new GameMode(core, this)), m_icons(icons)
{
    Parts& p = m_parts;
    p.frame = TitledFrame::fill(this, L(titleText));
    QVBoxLayout* column = p.frame->column();
    column->setSpacing(m_look.blockSpacing);

    // Only created here; showEvent starts it, so a view that was never shown asks for nothing.
    m_poll = new PollLoop(
        GameMode::pollPeriod, [this]() { return m_mode->load(); }, this);

    // Header: the count and the rescan button.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(m_look.headerGap);
    p.count = new QuibTextLabel(L(GameMode::searchingText), QuibFont::footnote(), QuibTextLabel::hintRole);
    headerRow->addWidget(p.count, 1);
    p.refresh = new QuibGlassButton(L(refreshText), false);
    p.refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    // The handler does not disable the button itself: rescan emits changed as it starts, and
    // render reads the flag.
    connect(p.refresh, &QAbstractButton::clicked, this, [this] { detach(m_mode->rescan()); });
    // Disabled while it looks again: the keyboard waits near and comes back.
    FocusHold::keepNear(p.refresh);
    headerRow->addWidget(p.refresh);
    column->addWidget(header);

    auto* intro = new QuibTextLabel(L(introText), QuibFont::caption(), QuibTextLabel::hintRole);
    intro->setWordWrap(true);
    column->addWidget(intro);

    p.error = SettingsRows::errorText(std::nullopt);
    column->addWidget(p.error);

    // Stands in for the content until there is a report or an error.
    p.spinner = new QWidget;
    auto* spinnerRow = new QHBoxLayout(p.spinner);
    spinnerRow->setContentsMargins(0, m_look.spinnerTop, 0, 0);
    spinnerRow->setSpacing(m_look.spinnerGap);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new SpinnerWheel(m_look.spinner));
    spinnerRow->addWidget(
        new QuibTextLabel(L(GameMode::searchingText), QuibFont::footnote(), QuibTextLabel::hintRole));
    spinnerRow->addStretch(1);
    column->addWidget(p.spinner);

    // Holds what needs a report, so one call in render can hide it. The error line and the spinner
    // sit outside and can show without it.
    p.content = new QWidget;
    auto* blocks = new QVBoxLayout(p.content);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(m_look.blockSpacing);
    column->addWidget(p.content);

    // The switch shows what the service reported; a flip asks, and the reply moves it.
    p.mode = SettingsRows::toggle(
        modeText, offText, QStringLiteral("bolt.fill"),
        [this] { return m_mode->info() && m_mode->info()->on(); },
        [this](bool on) { detach(m_mode->update(on)); });
    // Reads and writes the preference directly, so a flip takes effect without waiting for a
    // reply.
    p.overlay = SettingsRows::toggle(
        overlayText, overlayNote, QStringLiteral("gauge.with.dots.needle.33percent"),
        [] { return Prefs::gameOverlay.value(); }, [](bool on) { Prefs::gameOverlay.set(on); });
    // The preference can also change elsewhere, and then the switch has to read it again. The
    // signal covers other keys too, which the test leaves out.
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::gameOverlay.is(key))
            m_parts.overlay->refresh();
    });
    blocks->addWidget(SettingsRows::section(modeText, QStringLiteral("gamecontroller.fill"), std::nullopt,
                                            {p.mode, SettingsRows::divider(), p.overlay}));

    p.status = new QWidget;
    auto* statusRow = new QHBoxLayout(p.status);
    statusRow->setContentsMargins(m_look.linePad, 0, m_look.linePad, 0);
    statusRow->setSpacing(m_look.lineGap);
    // The symbol and the empty text are only starting values; render sets both whenever it shows
    // the line.
    p.statusGlyph = new GlyphView(QStringLiteral("info.circle"), m_look.lineGlyph);
    statusRow->addWidget(p.statusGlyph, 0, Qt::AlignTop);
    p.statusText = new QuibTextLabel(QString(), QuibFont::footnote(), QuibTextLabel::hintRole);
    p.statusText->setWordWrap(true);
    statusRow->addWidget(p.statusText, 1);
    blocks->addWidget(p.status);

    p.hint = new QWidget;
    auto* hint = new QVBoxLayout(p.hint);
    hint->setContentsMargins(m_look.linePad, 0, m_look.linePad, 0);
    hint->setSpacing(m_look.hintGap);
    auto* hintLine = new QHBoxLayout;
    hintLine->setSpacing(m_look.lineGap);
    auto* hintGlyph = new GlyphView(QStringLiteral("arrow.triangle.branch"), m_look.lineGlyph);
    hintGlyph->setColor(m_look.systemBlue);
    hintLine->addWidget(hintGlyph, 0, Qt::AlignTop);
    const QColor blue = m_look.systemBlue;
    p.hintText =
        new QuibTextLabel(QString(), QuibFont::footnote(), [blue](const QuibPalette&) { return blue; });
    p.hintText->setWordWrap(true);
    hintLine->addWidget(p.hintText, 1);
    hint->addLayout(hintLine);
    p.hintButton = new QuibGlassButton(L(enableText), false);
    hint->addWidget(p.hintButton, 0, Qt::AlignLeft);
    // The split state is read at the click and may have gone since the hint was drawn; without the
    // check an empty optional would be dereferenced.
    connect(p.hintButton, &QAbstractButton::clicked, this, [this] {
        if (!m_mode->split())
            return;
        detach(m_mode->enableRussiaDirect(*m_mode->split()));
    });
    blocks->addWidget(p.hint);

    auto* games = new QWidget;
    m_gamesHolder = new QVBoxLayout(games);
    m_gamesHolder->setContentsMargins(0, 0, 0, 0);
    // This line stays in the holder for good and is shown or hidden, while the section of games is
    // replaced beside it.
    p.none = footnoteLine(L(noneText));
    m_gamesHolder->addWidget(p.none);
    blocks->addWidget(games);

    connect(m_mode, &GameMode::changed, this, &GamesView::render);
    // render turns the palette into fixed colours for the status line, so a theme change must run
    // it again or the old colours would stay.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &GamesView::render);
    // Sets the first state, before any reply: no content, and the spinner if there is no error.
    render();
}

GamesView::~GamesView() = default;

void GamesView::setSleeper(ScopedWait::Sleeper sleeper)
{
    m_poll->setSleeper(std::move(sleeper));
}

bool GamesView::polling() const
{
    return m_poll->running();
}

// Spontaneous events come from the window system, as when a minimised window is restored. They
// neither start nor stop the loop, so a minimised window goes on polling.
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

void GamesView::render()
{
    const Parts& p = m_parts;
    const std::optional<GamesState>& shown = m_mode->info();
    p.count->setText(L(m_mode->countLine()));
    // Without a first report there is nothing to look for again, and during a rescan a second one
    // must not start from here.
    p.refresh->setEnabled(!m_mode->rescanning() && shown.has_value());
    p.error->setText(m_mode->error());
    // If the first load fails, the error takes the spinner's place; a later failure leaves the
    // content up, since the former report is kept.
    p.spinner->setVisible(!shown && !m_mode->error());
    // Read before setVisible, which would clear the flag. isHidden tells whether this widget
    // itself was hidden, so returning to the screen with a report already there does not count as
    // appearing.
    const bool appearing = shown && p.content->isHidden();
    p.content->setVisible(shown.has_value());
    // What follows, renderGames included, reads the report without checking for it again.
    if (!shown)
        return;
    const GamesState& info = *shown;

    // After a failed request the report is the former one, so the refresh puts the switch back
    // where the service last had it.
    p.mode->texts()->subtitle()->setText(L(info.on() ? onText : offText));
    p.mode->refresh();
    p.overlay->refresh();
    // Content that comes into view shows its switches where they are, without a slide.
    if (appearing) {
        p.mode->control()->setOn(p.mode->shown(), true);
        p.overlay->control()->setOn(p.overlay->shown(), true);
    }

    const std::optional<GameMode::StatusLine> line = GameMode::status(info);
    p.status->setVisible(line.has_value());
    if (line) {
        const QuibPalette& palette = QuibTheme::shared().palette();
        // The last branch stands for Tone::blue; a new tone would also end up there until it gets
        // a test of its own.
        const QColor color = line->tone == GameMode::Tone::hint     ? palette.hint
                             : line->tone == GameMode::Tone::orange ? palette.orange
                             : line->tone == GameMode::Tone::teal   ? SystemColors::teal()
                                                                    : m_look.systemBlue;
        p.statusGlyph->setSymbol(line->symbol);
        p.statusGlyph->setColor(color);
        // The role ignores the palette it is handed and returns the colour picked above, so text
        // and glyph match.
        p.statusText->setRole([color](const QuibPalette&) { return color; });
        p.statusText->setText(L(line->text));
    }

    const std::optional<QString> hint = GameMode::russiaHint(info, m_mode->split());
    p.hint->setVisible(hint.has_value());
    if (hint) {
        // The names in it are displayable and isolated already.
        p.hintText->setText(*hint);
        // The button alone says only "enable": the reader hears what it enables.
        p.hintButton->setAccessibleName(L(enableText) + u' ' + p.hintText->text());
    }

    renderGames();
}

// Must be called with a report present, as render does. It compares first and builds after, so the
// regular polls leave unchanged rows alone.
void GamesView::renderGames()
{
    Parts& p = m_parts;
    const GamesState& info = *m_mode->info();
    const QList<DesktopGame> shown = info.shownGames();
    const QStringList icons = info.icons.value_or(QStringList{});
    // One string per row, made of what the row shows: name, subtitle and icon path, with "-" for
    // no icon. A game that starts changes its subtitle, and an icon that becomes available turns
    // "-" into a path; either one makes the lists differ and the section is rebuilt.
    QStringList rows;
    for (const DesktopGame& g : shown) {
        const QString icon = icons.contains(g.id) ? IconCache::gameIcon(g.id).path() : QStringLiteral("-");
        rows.append(g.name + u'|' + GameMode::subtitle(g, info) + u'|' + icon);
    }
    p.none->setVisible(shown.isEmpty());
    // Rebuilt only when a row changed, so icons already shown stay.
    if (rows == p.rows && (p.games != nullptr) == !rows.isEmpty())
        return;
    // The pointer is cleared as the old section is handed over, so p.games does not refer to a
    // retired widget if the method returns below with no games.
    if (p.games)
        retire(std::exchange(p.games, nullptr));
    // Stored before the return for an empty list, so that the next pass compares with what is now
    // on screen.
    p.rows = rows;
    if (shown.isEmpty())
        return;
    p.games = SettingsRows::section(hereText, QStringLiteral("desktopcomputer"));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const DesktopGame& g = shown.at(i);
        // Dividers go between rows only: three games get two.
        if (i > 0)
            p.games->addRow(SettingsRows::divider());
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(m_look.rowPadX, m_look.rowPadY, m_look.rowPadX, m_look.rowPadY);
        line->setSpacing(m_look.rowSpacing);
        // Stays empty for a game the report lists no icon for; the row then has just the glyph
        // name to go by.
        std::optional<IconRef> icon;
        if (icons.contains(g.id))
            icon = IconCache::gameIcon(g.id);
        line->addWidget(new RemoteIcon(icon, QStringLiteral("gamecontroller"), m_icons));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(m_look.lineSpacing);
        auto* name = new QuibTextLabel(displayableText(g.name), QuibFont::body(), QuibTextLabel::textRole);
        // The name comes from the service. With automatic detection a label would read something
        // like "<b>" in it as markup.
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        texts->addWidget(name);
        auto* sub =
            new QuibTextLabel(L(GameMode::subtitle(g, info)), QuibFont::caption(), QuibTextLabel::hintRole);
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        p.games->addRow(row);
    }
    m_gamesHolder->addWidget(p.games);
}
