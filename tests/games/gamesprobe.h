#pragma once
// What the game-mode screen, the apps screen and the home screen's game chip show, read
// from their parts as a user would see them: a block out of view reads as empty.

#include "design/controls/glyphview.h"
#include "design/controls/liveline.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingserror.h"
#include "design/motion/revealslot.h"
#include "games/appsmodel.h"
#include "games/appsview.h"
#include "games/gamesview.h"
#include "home/gamemodechip.h"
#include "screen/screenparts.h"

#include <QLineEdit>

namespace gamesprobe {

// ---- game mode ----------------------------------------------------------

inline QString countShown(const GamesView& v)
{
    return v.parts().count->text();
}
inline QString errorShown(const GamesView& v)
{
    const SettingsError* e = v.parts().error;
    return e->isVisibleTo(&v) ? e->text() : QString();
}
inline bool spinnerShown(const GamesView& v)
{
    return v.parts().spinner->isVisibleTo(&v);
}
inline bool contentShown(const GamesView& v)
{
    return v.parts().content->isVisibleTo(&v);
}
// Empty without a line.
inline QString statusShown(const GamesView& v)
{
    const GamesView::Parts& p = v.parts();
    return contentShown(v) && p.status->isVisibleTo(&v) ? p.statusText->text() : QString();
}
inline QColor statusColor(const GamesView& v)
{
    return v.parts().statusGlyph->color();
}
// Empty without the hint.
inline QString hintShown(const GamesView& v)
{
    const GamesView::Parts& p = v.parts();
    return contentShown(v) && p.hint->isVisibleTo(&v) ? p.hintText->text() : QString();
}
// One entry per game row: "name|subtitle|icon path or -".
inline QStringList rowsShown(const GamesView& v)
{
    const GamesView::Parts& p = v.parts();
    return p.games && contentShown(v) ? p.rows : QStringList{};
}
inline QString noneShown(const GamesView& v)
{
    const GamesView::Parts& p = v.parts();
    return contentShown(v) && p.none->isVisibleTo(&v) ? p.none->text() : QString();
}

// ---- apps ---------------------------------------------------------------

inline QString headlineShown(const AppsView& v)
{
    return v.parts().headline->text();
}
inline QString errorShown(const AppsView& v)
{
    const SettingsError* e = v.parts().error;
    return e->isVisibleTo(&v) ? e->text() : QString();
}
inline QLineEdit* search(const AppsView& v)
{
    return v.parts().searchEdit;
}
inline bool searchShown(const AppsView& v)
{
    return v.parts().search->isVisibleTo(&v);
}
inline bool spinnerShown(const AppsView& v)
{
    return v.parts().spinner->isVisibleTo(&v);
}
inline QString nothingShown(const AppsView& v)
{
    const QuibTextLabel* n = v.parts().nothing;
    return n->isVisibleTo(&v) ? n->text() : QString();
}
inline QuibList* listOf(const AppsView& v, const QString& kind)
{
    return v.parts().sections.value(kind).list;
}
inline const AppsGroupModel* groupOf(const QuibList* list)
{
    return static_cast<const AppsGroupModel*>(list->model());
}
// One entry per section: "title|symbol|note or -|name:detail:on,..." in screen order.
inline QStringList sectionsShown(const AppsView& v)
{
    QStringList out;
    for (const QString& kind : v.parts().placed) {
        const AppsView::Section s = v.parts().sections.value(kind);
        if (!s.box->isVisibleTo(&v))
            continue;
        QStringList rows;
        for (int i = 0; i < s.list->count(); ++i) {
            const DesktopApp& a = groupOf(s.list)->row(i).app;
            rows.append(a.name + u':' + AppsRules::detail(a) + u':' +
                        (a.direct ? QStringLiteral("on") : QStringLiteral("off")));
        }
        out.append(QStringList{
            AppsView::kindTitle(kind), AppsView::kindIcon(kind),
            kind == QStringLiteral("trading") ? QStringLiteral("note") : QStringLiteral("-"), rows.join(u',')}
                       .join(u'|'));
    }
    return out;
}
// Where an app's row is: its group's list and the row in it.
inline AppsView::Place placeOf(const AppsView& v, const QString& id)
{
    for (const QString& kind : v.parts().placed) {
        QuibList* list = v.parts().sections.value(kind).list;
        const AppsGroupModel* group = groupOf(list);
        for (int i = 0; i < group->rowCount(); ++i)
            if (group->row(i).app.id == id)
                return {list, i};
    }
    return {};
}
// The image the row's icon shows now, if any.
inline std::optional<QImage> iconShown(const AppsView& v, const IconCache& icons, const QString& id)
{
    const AppsView::Place place = placeOf(v, id);
    if (!place.list)
        return std::nullopt;
    const std::optional<IconRef> icon = AppsModel::iconOf(groupOf(place.list)->row(place.row).app);
    return icon ? icons.known(*icon) : std::nullopt;
}

// ---- the game chip --------------------------------------------------------

// Empty without a line.
inline QString lineShown(const GameModeChip& c)
{
    return c.parts().lineSlot->isShown() ? c.parts().line->text() : QString();
}
inline QColor lineColor(const GameModeChip& c)
{
    return c.parts().line->color();
}
// 0 without a line; between while it fades.
inline double lineOpacity(const GameModeChip& c)
{
    const RevealSlot* slot = c.parts().lineSlot;
    return slot->isHidden() ? 0.0 : slot->lift().opacity;
}
// Empty without a hint.
inline QString hintShown(const GameModeChip& c)
{
    return c.parts().hintSlot->isShown() ? c.parts().hint->text() : QString();
}

} // namespace gamesprobe
