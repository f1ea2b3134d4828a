#pragma once
// State changes Qt's accessibility bridge leaves out. Qt 6.4 forwards a state change to
// the AT-SPI bus only for checked, active, enabled and focused: a row that opens
// ("expanded") or a tab that is picked ("selected") is never heard. For those kinds this
// sends the signal ourselves, as the bridge sends "checked": on the bridge's own bus
// connection, from the object path the bridge gives the element. A Qt that sends a kind
// itself is noticed the first time (its signal comes back to us beside ours) and from
// then on that kind is left to it.

#include <QAccessible>

namespace AtSpiStates {

// Sends the kinds of `event` the bridge drops, with the element's state as it is now.
// Called after Qt has had the event; silent while no bridge is up.
void forward(QAccessibleStateChangeEvent& event);

// Whether Qt's bridge was seen sending `kind` ("expanded", "selected") itself.
bool bridgeSends(const QString& kind);

} // namespace AtSpiStates
