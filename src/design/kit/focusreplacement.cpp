#include "focusreplacement.h"

#include "design/kit/widgetmark.h"

namespace {

// A child of a control that names its stand-in.
class ReplacementMark final : public QObject
{
public:
    ReplacementMark(QWidget* control, std::function<QWidget*()> replacement)
        : QObject(control), replacement(std::move(replacement))
    {
    }
    std::function<QWidget*()> replacement;
};

} // namespace

namespace FocusReplacement {

void set(QWidget* control, std::function<QWidget*()> replacement)
{
    // The old mark goes first, so a control has one at most; an empty function therefore just
    // clears it.
    delete WidgetMark::find<ReplacementMark>(control);
    if (replacement)
        new ReplacementMark(control, std::move(replacement));
}

std::function<QWidget*()> of(const QWidget* control)
{
    const ReplacementMark* mark = control ? WidgetMark::find<ReplacementMark>(control) : nullptr;
    return mark ? mark->replacement : std::function<QWidget*()>();
}

} // namespace FocusReplacement
