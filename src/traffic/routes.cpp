/*
 * Sorts a route tag into a kind and gives that kind its label or colour. The tags are compared in
 * kind() alone, and the labels and color() switch on its answer.
 */
#include "routes.h"

#include "core/l10n.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"

namespace Routes {

Kind kind(const std::optional<QString>& route)
{
    if (!route)
        return Kind::mixed;
    if (*route == QLatin1String("direct"))
        return Kind::direct;
    if (*route == QLatin1String("ai"))
        return Kind::ai;
    return Kind::tunnel;
}

QString connectionsLabel(const QString& route)
{
    // A plain string always holds a tag, so mixed cannot come up and the default stands for the
    // tunnel.
    switch (kind(route)) {
    case Kind::direct:
        return L(QStringLiteral("Напрямую"));
    case Kind::ai:
        return L(QStringLiteral("Нейросети"));
    default:
        return L(QStringLiteral("Через туннель"));
    }
}

QString journalLabel(const QString& route)
{
    switch (kind(route)) {
    case Kind::direct:
        return L(QStringLiteral("Напрямую"));
    case Kind::ai:
        return L(QStringLiteral("Нейросети"));
    default:
        return L(QStringLiteral("Туннель"));
    }
}

QColor color(const std::optional<QString>& route)
{
    const QuibPalette& p = QuibTheme::shared().palette();
    switch (kind(route)) {
    case Kind::direct:
        return p.hint;
    case Kind::ai:
        return SystemColors::teal();
    case Kind::tunnel:
        return p.brand;
    // Several routes have no colour of their own and take that of ordinary text.
    case Kind::mixed:
        break;
    }
    return p.text;
}

} // namespace Routes
