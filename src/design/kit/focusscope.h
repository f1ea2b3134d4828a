#pragma once
// Keyboard focus across the window's layers. A layer that covers others (a dialog, a
// popup, a full-window screen) keeps Tab inside itself, takes the focus when it arrives
// and hides what it covers from assistive technology; a screen that arrives hands the
// focus to its first control.

#include <QList>
#include <Qt>

#include <functional>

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

// The reason a programmatic focus move gives: a keyboard one (so the ring shows) when
// the user's last input was a key, else none.
Qt::FocusReason reason();
// Starts following the user's input for reason(); harmless to call again.
void followInput();

// A button that is disabled (or hidden) while it works keeps the keyboard near: the focus
// goes to what `next` says replaced it (when it gives a control that can take it), else
// waits on its parent instead of jumping to the next control, and comes back when the
// button can take it again. Where Qt's move on from the button runs through moveIn (the
// window's layers and dialogs), the hold takes the focus instead, so no other control has
// it even for a turn; elsewhere it comes back on the next turn.
void holdThroughDisable(QWidget* button, std::function<QWidget*()> next = {});
// Focus meant for a held `button` that is out of reach now (disabled or hidden while it
// works) goes where its hold would have taken it; false when `button` has no hold or the
// hold has nowhere near that shows.
bool holdFor(QWidget* button);

// Names what stands in for `control` once it has gone (a list drawn again gives each row
// new controls): focus that would come back to it goes there instead.
void setReplacement(QWidget* control, std::function<QWidget*()> replacement);
// The stand-in `control` names, to keep while the control itself may go; empty for none.
std::function<QWidget*()> replacementOf(const QWidget* control);

// Hides `layer` and everything in it from assistive technology while it is covered
// (its parent then lists it no more), and gives it back as it was when uncovered.
void setCovered(QWidget* layer, bool covered);
bool covered(const QWidget* layer);

} // namespace FocusScope
