/*
 * Keeps the last game report, the split state and the last failure, and turns them into the
 * screen's texts. Requests for the report share one helper that stores the reply or the failure;
 * the public coroutines then emit changed, so a listener reads the new state after the signal. The
 * object may be destroyed while a request is under way, so each coroutine holds a QPointer and
 * checks it after every await before touching a member. The text functions for status, subtitle
 * and hint are static and depend only on their arguments.
 */
#include "gamemode.h"

#include "core/attempt.h"
#include "core/core.h"
#include "design/controls/displaytext.h"
#include "http/endpoints.h"

#include <QPointer>

namespace {

const QString gameModeSep = QStringLiteral(" · ");

// The service's names sit inside our sentences: a right-to-left one is isolated, so it
// turns neither the sentence nor its punctuation around.
QStringList gameNames(const QList<DesktopGame>& games)
{
    QStringList out;
    for (const DesktopGame& g : games)
        out.append(isolatedText(g.name));
    return out;
}

// A flag that is not set counts as false. An empty list gives true, so status deals with no
// running games before it asks.
bool allGames(const QList<DesktopGame>& games, std::optional<bool> DesktopGame::*flag)
{
    for (const DesktopGame& g : games)
        if (!(g.*flag).value_or(false))
            return false;
    return true;
}

} // namespace

GameMode::GameMode(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

// The order of the tests is their priority, and the first that fits gives the line. With one
// running game of unknown servers and one between players, neither "all" test passes and the
// choice falls to the node's location.
std::optional<GameMode::StatusLine> GameMode::status(const GamesState& info)
{
    if (!info.on())
        return std::nullopt;
    const QList<DesktopGame> playing = info.playingGames();
    if (playing.isEmpty())
        return StatusLine{QStringLiteral("Игра не запущена. Когда запустите — сервер подберётся сам."),
                          QStringLiteral("info.circle"), Tone::hint};
    const QString n = gameNames(playing).join(QStringLiteral(", "));
    const QString ok = QStringLiteral("checkmark.circle");
    const QString warn = QStringLiteral("exclamationmark.triangle");
    if (info.node.value_or(QString()).isEmpty())
        return StatusLine{n + QStringLiteral(" · туннель не поднят"), warn, Tone::orange};
    if (allGames(playing, &DesktopGame::other))
        return StatusLine{n + QStringLiteral(" · серверы игры неизвестны — ближайший и самый быстрый путь"),
                          ok, Tone::teal};
    if (allGames(playing, &DesktopGame::p2p))
        return StatusLine{n + QStringLiteral(" · матч между игроками — сервер ближайший к вам"), ok,
                          Tone::teal};
    if (info.near.value_or(false))
        return StatusLine{n + QStringLiteral(" · сервер рядом с серверами игры: ") +
                              isolatedText(info.nodeCountry.value_or(QString())),
                          ok, Tone::teal};
    // No node is near yet. If the subscription offers one of the countries wanted, the line says a
    // server is being picked; with A and B wanted and only B available, B is enough. With no match
    // it warns instead.
    const QStringList available = info.available.value_or(QStringList{});
    for (const QString& c : info.countries.value_or(QStringList{}))
        if (available.contains(c))
            return StatusLine{n + QStringLiteral(" · подбираю сервер рядом с серверами игры…"),
                              QStringLiteral("arrow.clockwise"), Tone::blue};
    return StatusLine{n + QStringLiteral(" · в подписке нет нод рядом с серверами этой игры"), warn,
                      Tone::orange};
}

// Direct wins over unknown servers, and those over matches between players; countries are looked
// at only when none of the three is set. One of the branches adds a part each time, so the line is
// never empty.
QString GameMode::subtitle(const DesktopGame& game, const GamesState& info)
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
        // Keeps the game's own order of countries and stops adding at two: A, B and C, all
        // available, give "A, B".
        for (const QString& c : game.countries.value_or(QStringList{}))
            if (available.contains(c) && near.size() < 2)
                near.append(c);
        parts.append(near.isEmpty() ? QStringLiteral("Нод рядом с серверами нет в подписке")
                                    : QStringLiteral("Сервер: ") + near.join(QStringLiteral(", ")));
    }
    return parts.join(gameModeSep);
}

// No hint without a split state, since the button posts a changed copy of it. The hint goes away
// only when both flags are on; either one missing or false keeps it.
std::optional<QString> GameMode::russiaHint(const GamesState& info, const std::optional<SplitState>& split)
{
    const QList<DesktopGame> russian = info.russianGames();
    if (russian.isEmpty() || !split)
        return std::nullopt;
    if (split->enabled.value_or(false) && split->russiaDirect.value_or(false))
        return std::nullopt;
    return gameNames(russian).join(QStringLiteral(", ")) + hintTail;
}

// A report without an installed list counts as 0 games.
QString GameMode::countLine() const
{
    if (!m_info || m_rescanning)
        return searchingText;
    return foundText + QString::number(m_info->installed.value_or(QStringList{}).size());
}

// Stores the outcome but emits nothing; the callers do, after their own changes. A failure keeps
// the former report, so the screen can go on showing it under the error. A successful reply may
// hold no report, which empties m_info. The endpoint is a reference used across the await and must
// outlive the call.
template <class Body> QCoro::Task<> GameMode::askGames(const Endpoint& to, Body body, QString query)
{
    QPointer<GameMode> self(this);
    auto reply = co_await attempt<std::optional<GamesState>>(m_core, to, std::move(body), query);
    if (!self)
        co_return;
    if (reply.value) {
        m_info = std::move(*reply.value);
        m_error.reset();
    } else {
        m_error = reply.failure;
    }
}

QCoro::Task<> GameMode::load()
{
    QPointer<GameMode> self(this);
    co_await askGames(Endpoints::games, Core::NoBody{}, QString());
    if (!self)
        co_return;
    // Announced before the split state is asked for, so the report does not wait for the second
    // request.
    Q_EMIT changed();
    // The split state only feeds the hint: a failed read means none.
    auto split = co_await attempt<std::optional<SplitState>>(m_core, Endpoints::gamesSplit);
    if (!self)
        co_return;
    // A failed request and an empty reply both end as no split state; the failure does not reach
    // the error line.
    m_split = std::move(split.value).value_or(std::nullopt);
    Q_EMIT changed();
}

QCoro::Task<> GameMode::rescan()
{
    QPointer<GameMode> self(this);
    // Set and announced before the request, so the count line says it is searching meanwhile. It
    // is cleared after a failure as well.
    m_rescanning = true;
    Q_EMIT changed();
    co_await askGames(Endpoints::gamesRescan, Core::NoBody{}, QStringLiteral("refresh=1"));
    if (!self)
        co_return;
    m_rescanning = false;
    Q_EMIT changed();
}

// The state does not change before the reply. The signal follows a failure too, which lets the
// view draw the error.
QCoro::Task<> GameMode::update(bool enabled)
{
    QPointer<GameMode> self(this);
    const GamesSwitch body{enabled};
    co_await askGames(Endpoints::gamesSwitch, body, QString());
    if (self)
        Q_EMIT changed();
}

// Posts the whole state with two flags raised and the rest as shown. It comes by value because the
// caller reads it from m_split, which a poll can replace during the request.
QCoro::Task<> GameMode::enableRussiaDirect(SplitState shown)
{
    QPointer<GameMode> self(this);
    SplitState next = std::move(shown);
    next.enabled = true;
    next.russiaDirect = true;
    auto split = co_await attempt<std::optional<SplitState>>(m_core, Endpoints::splitWrite, std::move(next));
    if (!self)
        co_return;
    // A failure leaves the former split state and with it the hint; a success leaves the error
    // line as it was.
    if (split.value)
        m_split = std::move(*split.value);
    else
        m_error = split.failure;
    Q_EMIT changed();
}
