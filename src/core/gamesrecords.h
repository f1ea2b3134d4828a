#pragma once
// The service's game report (every /api/games reply) and one game of its catalog.

#include "core/jsoncodec.h"

#include <QStringList>

#include <optional>

struct DesktopGame
{
    QString id;
    QString name;
    std::optional<QStringList> countries;
    std::optional<bool> direct; // the game's servers are in Russia: better without the tunnel
    std::optional<bool> p2p;    // matches run between players
    std::optional<bool> other;  // the service does not know where the game's servers are
    bool operator==(const DesktopGame&) const = default;
};

struct GamesState
{
    std::optional<bool> enabled;
    std::optional<QStringList> running;
    std::optional<QList<DesktopGame>> catalog;
    std::optional<QStringList> countries;
    std::optional<QString> node;
    std::optional<QString> nodeCountry;
    std::optional<bool> near;
    std::optional<QStringList> available;
    std::optional<QStringList> installed;
    std::optional<QStringList> icons;
    bool operator==(const GamesState&) const = default;

    bool on() const { return enabled.value_or(false); }
    // The catalog's games installed here, running now (and not better off the tunnel),
    // and with servers in Russia that are installed or running; each in catalog order.
    QList<DesktopGame> shownGames() const;
    QList<DesktopGame> playingGames() const;
    QList<DesktopGame> russianGames() const;
};

// The body of the game-mode switch.
struct GamesSwitch
{
    bool enabled = false;
};

template <> struct JsonFields<DesktopGame>
{
    using G = DesktopGame;
    static constexpr auto fields =
        std::make_tuple(json::field("id", &G::id), json::field("name", &G::name),
                        json::field("countries", &G::countries), json::field("direct", &G::direct),
                        json::field("p2p", &G::p2p), json::field("other", &G::other));
};

template <> struct JsonFields<GamesState>
{
    using S = GamesState;
    static constexpr auto fields = std::make_tuple(
        json::field("enabled", &S::enabled), json::field("running", &S::running), json::field("catalog", &S::catalog),
        json::field("countries", &S::countries), json::field("node", &S::node),
        json::field("nodeCountry", &S::nodeCountry), json::field("near", &S::near),
        json::field("available", &S::available), json::field("installed", &S::installed),
        json::field("icons", &S::icons));
};

template <> struct JsonFields<GamesSwitch>
{
    static constexpr auto fields = std::make_tuple(json::field("enabled", &GamesSwitch::enabled));
};
