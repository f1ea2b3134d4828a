#include "gamesrecords.h"

namespace {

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
