#pragma once
// A text field tells a screen reader it has the focus before it tells where its caret and
// selection went. Qt sends the focus event only after the field has handled its FocusIn,
// and a line edit reached by Tab selects its text right there: the reader hears the caret
// and selection of a field it does not know is focused, takes the field as its focus
// silently, and then leaves the focus event alone as one it already knows. So the field
// is never spoken. Here the focus event goes out as the FocusIn arrives, before the field
// handles it, and Qt's own that follows is held back.

class QObject;
class QEvent;

namespace FocusFirst {

// Watches the application's focus changes from now on; once is enough.
void install();

// Whether `event` for `watched` is a text field taking the focus, whose focus the reader
// must hear before anything the field then says. For tests.
bool tellsFirst(QObject* watched, const QEvent* event);

} // namespace FocusFirst
