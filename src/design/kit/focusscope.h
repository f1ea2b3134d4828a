#pragma once
// Keyboard focus inside a scope (a layer of the window: a dialog, a popup, a full-window
// screen): Tab goes round the scope's own controls, and a scope that arrives hands the
// focus to its first control. What else goes with a layer lives beside this: a busy
// button's hold (focushold.h), the ring's input modality (inputmodality.h), a control's
// stand-in (focusreplacement.h) and a covered layer's absence from the reader's tree
// (readercover.h).

#include <QList>

class QWidget;

namespace FocusScope {

// Reached by Tab: shown, enabled, taking Tab focus, and no proxy for another widget.
bool tabbable(const QWidget* widget);
// The tabbable widgets inside `scope`, in the window's focus-chain order.
QList<QWidget*> chain(const QWidget* scope);
// Moves the focus to the next (or previous) widget of `chain` after the focus widget
// (its first or last when the focus is elsewhere), round again at its end; false when
// the chain is empty. A held button that was just disabled or hidden gives it to its hold.
bool moveIn(const QList<QWidget*>& chain, bool next);
// The same over `scope`'s chain.
bool cycle(QWidget* scope, bool next);

// Puts the controls inside `parts` in the focus chain in the order of `parts` (each
// part's own in their present order): for parts rebuilt after their neighbours below.
void orderAs(const QList<QWidget*>& parts);

// Names the control that takes the focus when `scope` arrives (else its chain's first).
void setFirst(QWidget* scope, QWidget* first);
// Gives the focus to `scope`'s first control; returns it (null when there is none).
QWidget* land(QWidget* scope);
// Gives the focus back to `widget` when it is still on screen, else lands in `scope`.
QWidget* restore(QWidget* widget, QWidget* scope);

} // namespace FocusScope
