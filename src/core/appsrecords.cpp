/*
 * Gives the app records their JSON form and works out what the bypass screen shows. shown()
 * narrows the list by the search text, groups() splits the result by kind and sorts it, and the
 * other functions supply titles, symbols and lines of text, while chosenIds() collects the ids
 * marked direct. The rules keep no state: each result depends on the arguments and the constant
 * table of kinds.
 */
#include "appsrecords.h"

#include "core/jsoncodec.h"

#include "trafficrecords.h"

#include <algorithm>

template <> struct JsonFields<DesktopApp>
{
    using A = DesktopApp;
    // The key "auto" needs another member name, since auto is a C++ keyword.
    static constexpr auto fields =
        std::make_tuple(json::field("id", &A::id), json::field("name", &A::name),
                        json::defaulted("kind", &A::kind), json::defaulted("icon", &A::icon),
                        json::defaulted("running", &A::running), json::defaulted("direct", &A::direct),
                        json::defaulted("auto", &A::autoPick), json::defaulted("note", &A::note));
};

template <> struct JsonFields<DesktopAppsBody>
{
    static constexpr auto fields = std::make_tuple(json::field("apps", &DesktopAppsBody::apps),
                                                   json::field("active", &DesktopAppsBody::active));
};

template <> struct JsonFields<DirectApps>
{
    static constexpr auto fields = std::make_tuple(json::field("direct", &DirectApps::direct));
};

JSON_RECORD_CODEC(DesktopApp)
JSON_RECORD_CODEC(DesktopAppsBody)
JSON_RECORD_CODEC(DirectApps)

namespace AppsRules {

namespace {

// Must stay equal to the kind in the table below; groups() uses it to find the group that goes
// last.
const QString trading = QStringLiteral("trading");

struct Kind
{
    const char* kind;
    const char* title;
    const char* icon;
};

// The order of the rows does not reach the screen, because groups() sorts by title.
const Kind kinds[] = {
    {"trading", "Торговля — готовые пути QUIB", "chart.line.uptrend.xyaxis"},
    {"browser", "Браузеры", "globe"},
    {"messenger", "Мессенджеры", "message.fill"},
    {"game", "Игры", "gamecontroller.fill"},
    {"media", "Медиа", "play.rectangle.fill"},
    {"dev", "Разработка", "chevron.left.forwardslash.chevron.right"},
    {"running", "Запущены", "square.grid.2x2.fill"},
};
// Kept outside the table as the answer for whatever is not listed, "other" itself included.
const Kind otherKind{"other", "Прочее", "square.grid.2x2.fill"};

const Kind& kindOf(const QString& kind)
{
    for (const Kind& k : kinds)
        if (kind == QLatin1String(k.kind))
            return k;
    return otherKind;
}

} // namespace

QString kindTitle(const QString& kind)
{
    return QString::fromUtf8(kindOf(kind).title);
}

QString kindIcon(const QString& kind)
{
    return QString::fromLatin1(kindOf(kind).icon);
}

QList<DesktopApp> shown(const QList<DesktopApp>& apps, const QString& query)
{
    // Trimmed and lower-cased once for the whole list: " Chr " becomes "chr" and finds "Google
    // Chrome".
    const QString q = trimSpacesAndTabs(query).toLower();
    if (q.isEmpty())
        return apps;
    QList<DesktopApp> out;
    for (const DesktopApp& a : apps)
        if (a.name.toLower().contains(q) || a.id.toLower().contains(q))
            out.append(a);
    return out;
}

QList<Group> groups(const QList<DesktopApp>& shown)
{
    QList<Group> out;
    for (const DesktopApp& a : shown) {
        // A group is made when its kind first turns up, and later apps join its end, so apps keep
        // their list order within a group.
        auto it = std::find_if(out.begin(), out.end(), [&](const Group& g) { return g.kind == a.kind; });
        if (it == out.end())
            out.append(Group{a.kind, {a}});
        else
            it->apps.append(a);
    }
    // QString's < compares UTF-16 code units, which orders these titles as code points do.
    std::stable_sort(out.begin(), out.end(), [](const Group& a, const Group& b) {
        // With trading on one side only, the other side comes first: (game, trading) gives true
        // and (trading, game) false. Two equal titles keep the order in which their groups
        // appeared, as the sort is stable.
        const bool at = a.kind == trading, bt = b.kind == trading;
        if (at != bt)
            return bt;
        return kindTitle(a.kind) < kindTitle(b.kind);
    });
    return out;
}

QStringList chosenIds(const QList<DesktopApp>& apps)
{
    QStringList out;
    for (const DesktopApp& a : apps)
        if (a.direct)
            out.append(a.id);
    return out;
}

QString headline(int chosen, bool active)
{
    // With nothing chosen the line explains the screen instead, and active plays no part.
    if (chosen == 0)
        return QStringLiteral(
            "Отмеченные приложения ходят в интернет мимо туннеля — как будто QUIB выключен только для них.");
    QString text = QStringLiteral("Напрямую: ") + QString::number(chosen);
    // For 3 chosen apps and no active choice this gives "Напрямую: 3 · вступит в силу при
    // подключении".
    if (!active)
        text += QStringLiteral(" · вступит в силу при подключении");
    return text;
}

QString detail(const DesktopApp& app)
{
    QStringList parts;
    if (!app.note.isEmpty())
        parts.append(app.note);
    if (app.running)
        parts.append(QStringLiteral("запущено"));
    // The separator goes only between two parts, so a note alone stands without it.
    return parts.join(QStringLiteral(" · "));
}

} // namespace AppsRules
