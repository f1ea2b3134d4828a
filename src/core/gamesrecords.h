#pragma once
// The service's game report (every /api/games reply) and one game of its catalog.

#include "core/jsonrecord.h"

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

// Read and written by the codec in gamesrecords.cpp.
JSON_RECORD(DesktopGame);
JSON_RECORD(GamesState);
JSON_RECORD(GamesSwitch);
