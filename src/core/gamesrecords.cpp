/*
 * Maps the game report, its catalog entries and the switch body to JSON through one table each,
 * from which the macros further down build the codecs. A decoded report then answers three
 * questions about its catalog. All three go through one filter that walks the catalog and tests
 * each game's id against the installed or running lists, treating an absent list as empty.
 */
#include "gamesrecords.h"

#include "core/jsoncodec.h"

// Only id and name are required: one catalog entry without a name makes the whole report fail to
// decode.
template <> struct JsonFields<DesktopGame>
{
    using G = DesktopGame;
    static constexpr auto fields = std::make_tuple(
        json::field("id", &G::id), json::field("name", &G::name), json::field("countries", &G::countries),
        json::field("direct", &G::direct), json::field("p2p", &G::p2p), json::field("other", &G::other));
};

template <> struct JsonFields<GamesState>
{
    using S = GamesState;
    static constexpr auto fields =
        std::make_tuple(json::field("enabled", &S::enabled), json::field("running", &S::running),
                        json::field("catalog", &S::catalog), json::field("countries", &S::countries),
                        json::field("node", &S::node), json::field("nodeCountry", &S::nodeCountry),
                        json::field("near", &S::near), json::field("available", &S::available),
                        json::field("installed", &S::installed), json::field("icons", &S::icons));
};

template <> struct JsonFields<GamesSwitch>
{
    static constexpr auto fields = std::make_tuple(json::field("enabled", &GamesSwitch::enabled));
};

JSON_RECORD_CODEC(DesktopGame)
JSON_RECORD_CODEC(GamesState)
JSON_RECORD_CODEC(GamesSwitch)

namespace {

// An absent catalog gives an empty list, and an id that the catalog lacks can never appear in a
// result.
QList<DesktopGame> pick(const GamesState& s, const std::function<bool(const DesktopGame&)>& keep)
{
    QList<DesktopGame> out;
    for (const DesktopGame& g : s.catalog.value_or(QList<DesktopGame>{}))
        if (keep(g))
            out.append(g);
    return out;
}

} // namespace

QList<DesktopGame> GamesState::shownGames() const
{
    const QStringList here = installed.value_or(QStringList{});
    return pick(*this, [&](const DesktopGame& g) { return here.contains(g.id); });
}

// An absent direct flag counts as false, so such a running game is listed here. A running game
// with the flag set goes to russianGames instead.
QList<DesktopGame> GamesState::playingGames() const
{
    const QStringList now = running.value_or(QStringList{});
    return pick(*this, [&](const DesktopGame& g) { return now.contains(g.id) && !g.direct.value_or(false); });
}

QList<DesktopGame> GamesState::russianGames() const
{
    const QStringList here = installed.value_or(QStringList{});
    const QStringList now = running.value_or(QStringList{});
    return pick(*this, [&](const DesktopGame& g) {
        return g.direct.value_or(false) && (here.contains(g.id) || now.contains(g.id));
    });
}
