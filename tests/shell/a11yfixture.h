#pragma once
// What the in-process accessibility tests share: the events posted while a test runs, a
// shell fixture that leaves no observer, event or announcement behind, pings by name, a
// window shown as the active one and the Tab key.

#include "shellfixture.h"

#include "platform/accessibility.h"
#include "platform/announcer.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <initializer_list>
#include <utility>

namespace {

// The events posted while a test runs.
QList<QPair<QAccessible::Event, QObject*>> g_events;
void record(const QAccessibleEvent& event)
{
    g_events.append({event.type(), event.object()});
}
[[maybe_unused]] bool posted(QAccessible::Event type, QObject* object)
{
    return g_events.contains(qMakePair(type, object));
}

struct A11yFixture : ShellFixture
{
    A11yFixture()
    {
        Announcer::shared().clear();
        g_events.clear();
    }
    ~A11yFixture()
    {
        Accessibility::observe({});
        g_events.clear();
        Announcer::shared().clear();
    }
};

// A ping result for each server named, with its round trip in milliseconds.
ProbeMap pingsOf(std::initializer_list<std::pair<QString, qint64>> rtts)
{
    ProbeMap map;
    for (const auto& [name, rtt] : rtts)
        map.insert(name, probeResult(rtt, std::nullopt, name));
    return map;
}

// Presses Tab (or Shift+Tab) on whatever has the focus and returns the new focus widget.
QWidget* tab(bool forward = true)
{
    QWidget* at = QApplication::focusWidget();
    if (!at)
        return nullptr;
    QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab);
    return QApplication::focusWidget();
}

// Shows `window` at `size` as the active window: the keyboard goes to it.
[[nodiscard]] bool showActive(QWidget& window, QSize size)
{
    window.resize(size);
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace
