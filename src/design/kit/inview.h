#pragma once
// Brings what an action just showed (its result, its error) into the user's view: the
// scroll area the widget lies in scrolls the least that shows it whole, or its top when
// it is taller than the view. Layouts pending from the change settle first, so a line
// that has just appeared has its place.

class QWidget;

namespace InView {
void bring(QWidget* widget);
} // namespace InView
