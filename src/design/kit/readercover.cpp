/*
 * Takes a covered widget out of the accessibility tree and later restores it. A CoverMark child is
 * both the record that a layer is covered and the store for its earlier description.
 */
#include "readercover.h"

#include "design/kit/widgetmark.h"
#include "platform/accessibility.h"

#include <QAccessible>

#include <optional>

namespace {

// A child of a covered layer that keeps the description it had before.
class CoverMark final : public QObject
{
public:
    CoverMark(QWidget* layer, std::optional<Accessibility::Description> before)
        : QObject(layer), before(std::move(before))
    {
    }
    std::optional<Accessibility::Description> before;
};

} // namespace

namespace ReaderCover {

void setCovered(QWidget* layer, bool cover)
{
    // Covering twice must do nothing: a second mark would save the hidden description as the one
    // to restore.
    if (!layer || covered(layer) == cover)
        return;
    // The parent lists only the children not hidden: it needs our interface too.
    if (QWidget* parent = layer->parentWidget(); parent && !Accessibility::descriptionOf(parent))
        Accessibility::describe(parent, {});
    if (cover) {
        const Accessibility::Description* had = Accessibility::descriptionOf(layer);
        // Saved before hide() changes the description. The layer owns the mark, so it goes with
        // the layer if that is destroyed while covered.
        new CoverMark(layer, had ? std::optional(*had) : std::nullopt);
        Accessibility::hide(layer);
    } else {
        CoverMark* mark = WidgetMark::find<CoverMark>(layer);
        Accessibility::describe(layer, mark->before.value_or(Accessibility::Description{}));
        delete mark;
    }
    // Sent after the change, so a reader that queries in response finds the new state.
    QAccessibleEvent event(layer, cover ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    if (QWidget* parent = layer->parentWidget()) {
        QAccessibleEvent changed(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

bool covered(const QWidget* layer)
{
    return layer && WidgetMark::find<CoverMark>(layer);
}

} // namespace ReaderCover
