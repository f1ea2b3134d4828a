#pragma once
// Reading the client over the accessibility bus as a screen reader does: the tree's
// nodes (role, name, description, states) and what a reader is told as events come.
// For the tests that run under a virtual display with a session bus (see tst_atspi).
#include "common/desktoprun.h"
#include "common/fixtures.h"
#include "common/testmain.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <optional>

namespace AtSpiBus {

struct Ref
{
    QString service;
    QDBusObjectPath path;
};

inline QDBusArgument& operator<<(QDBusArgument& a, const Ref& r)
{
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}

inline const QDBusArgument& operator>>(const QDBusArgument& a, Ref& r)
{
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

} // namespace AtSpiBus

Q_DECLARE_METATYPE(AtSpiBus::Ref)

namespace AtSpiBus {

inline constexpr auto accessible = "org.a11y.atspi.Accessible";

// One node of the tree as the bus gives it.
struct Node
{
    QString role, name, description;
    QList<uint> states;
    Ref ref;
    int depth;
};

class Bus
{
public:
    explicit Bus(QDBusConnection connection) : m_bus(std::move(connection)) {}

    // Our own process answers these calls, so each waits with the event loop running.
    QDBusMessage call(const Ref& r, const char* interface, const QString& method,
                      const QVariantList& args = {}) const
    {
        QDBusMessage m =
            QDBusMessage::createMethodCall(r.service, r.path.path(), QLatin1String(interface), method);
        m.setArguments(args);
        return m_bus.call(m, QDBus::BlockWithGui, 5000);
    }

    QString property(const Ref& r, const QString& name) const
    {
        const QDBusMessage reply = call(r, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                                        {QLatin1String(accessible), name});
        return reply.arguments().isEmpty()
                   ? QString()
                   : qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    }

    QList<Ref> children(const Ref& r) const
    {
        const QDBusMessage reply = call(r, accessible, QStringLiteral("GetChildren"));
        QList<Ref> list;
        if (!reply.arguments().isEmpty())
            qvariant_cast<QDBusArgument>(reply.arguments().first()) >> list;
        return list;
    }

    Ref parent(const Ref& r) const
    {
        const QDBusMessage reply = call(r, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                                        {QLatin1String(accessible), QStringLiteral("Parent")});
        Ref up;
        if (!reply.arguments().isEmpty())
            qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.arguments().first()).variant()) >>
                up;
        return up;
    }

    Node node(const Ref& r, int depth = 0) const
    {
        Node n;
        n.ref = r;
        n.depth = depth;
        n.name = property(r, QStringLiteral("Name"));
        n.description = property(r, QStringLiteral("Description"));
        const QDBusMessage role = call(r, accessible, QStringLiteral("GetRoleName"));
        n.role = role.arguments().isEmpty() ? QString() : role.arguments().first().toString();
        const QDBusMessage state = call(r, accessible, QStringLiteral("GetState"));
        if (!state.arguments().isEmpty())
            qvariant_cast<QDBusArgument>(state.arguments().first()) >> n.states;
        return n;
    }

    const QDBusConnection& connection() const { return m_bus; }

    void walk(const Ref& r, int depth, QList<Node>& out) const
    {
        out << node(r, depth);
        for (const Ref& child : children(r))
            walk(child, depth + 1, out);
    }

private:
    QDBusConnection m_bus;
};

// Hears the bus's events as a reader does: `slot` of `receiver` gets the signals named in
// `members` of `interface`, and the registry is asked to send the event kinds in `kinds`
// (the bridge sends an event only while a reader listens for it).
inline void listen(const Bus& bus, QObject* receiver, const char* slot, const QString& interface,
                   std::initializer_list<const char*> members, std::initializer_list<const char*> kinds)
{
    QDBusConnection c = bus.connection();
    for (const char* member : members)
        c.connect(QString(), QString(), interface, QString::fromLatin1(member), receiver, slot);
    for (const char* kind : kinds) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        m << QString::fromLatin1(kind) << QStringList() << QString();
        // Waited for here, not in a blocking call: a blocking call whose reply never comes
        // has been seen to outlive its own timeout under load, and to hold the test with it.
        const QDBusPendingCall pending = c.asyncCall(m, 5000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            qWarning("the registry did not answer RegisterEvent %s in 5 s", kind);
    }
}

// What a reader is told over the bus. The bridge sends an event only while a reader
// listens for it, so this registers with the registry as a reader does.
class Told : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        QString kind; // "showing", "focused", "checked", ..., or "accessible-name"
        int detail = 0;
        Ref source;
        std::optional<QString> said; // what a reader says for it, once asked; empty: nothing
    };

    explicit Told(const Bus& bus) : m_bus(bus)
    {
        listen(bus, this, SLOT(onEvent(QDBusMessage)), QStringLiteral("org.a11y.atspi.Event.Object"),
               {"StateChanged", "PropertyChange"},
               {"object:state-changed", "object:property-change:accessible-name"});
    }

    qsizetype mark() const { return m_events.size(); }

    // Since `from`, as a reader says it: "notification Код не подошёл", "focus text Код из
    // письма", "checked=1 check box Защита", "name Защита".
    QStringList since(qsizetype from)
    {
        QStringList out;
        for (qsizetype i = from; i < m_events.size(); ++i) {
            // Asking the bus runs the event loop, which may add events: work on a copy.
            if (!m_events[i].said) {
                const Event copy = m_events[i];
                m_events[i].said = say(copy);
            }
            if (!m_events[i].said->isEmpty())
                out << *m_events[i].said;
        }
        return out;
    }

private Q_SLOTS:
    void onEvent(const QDBusMessage& m)
    {
        const QVariantList args = m.arguments();
        if (args.size() < 2)
            return;
        QString kind = args[0].toString();
        if (m.member() == QLatin1String("StateChanged") && kind.isEmpty())
            return;
        m_events << Event{kind, args[1].toInt(), Ref{m.service(), QDBusObjectPath(m.path())}, std::nullopt};
    }

private:
    QString say(const Event& e) const
    {
        const auto role = [&] {
            const QDBusMessage m = m_bus.call(e.source, accessible, QStringLiteral("GetRoleName"));
            // An element gone before it is read (a row drawn again) reads as "(gone)".
            if (m.type() == QDBusMessage::ErrorMessage)
                return QStringLiteral("(gone)");
            return m.arguments().isEmpty() ? QString() : m.arguments().first().toString();
        };
        const auto name = [&] { return m_bus.property(e.source, QStringLiteral("Name")); };
        if (e.kind == QLatin1String("showing")) {
            // Of elements that show, only notifications speak.
            const QString r = e.detail ? role() : QString();
            return r == QLatin1String("notification") || r == QLatin1String("alert") ? r + u' ' + name()
                                                                                     : QString();
        }
        if (e.kind == QLatin1String("focused"))
            return e.detail ? QStringLiteral("focus ") + role() + u' ' + name() : QString();
        if (e.kind == QLatin1String("accessible-name"))
            return QStringLiteral("name ") + name();
        if (e.kind == QLatin1String("checked") || e.kind == QLatin1String("expanded") ||
            e.kind == QLatin1String("selected"))
            return e.kind + u'=' + QString::number(e.detail) + u' ' + role() + u' ' + name();
        return {};
    }

    const Bus& m_bus;
    QList<Event> m_events;
};

inline bool hasState(const Node& n, int bit)
{
    const int word = bit / 32;
    return word < n.states.size() && (n.states[word] >> (bit % 32)) & 1u;
}

// AT-SPI state bits.
inline constexpr int checked = 4, focusable = 11, focused = 12, selected = 23, showing = 25, busy = 3,
                     collapsed = 5, expandable = 9, expanded = 10, modal = 16;

// The normal run is offscreen: from there these test functions of this program run again
// in a child on a virtual display with a session bus of its own, where the machine has
// both; there a missing bus fails them (QUIB_ATSPI_REQUIRED). Call it as a test
// function's whole body: it skips where it has nothing to do.
inline void runOnTheDesktop(const QStringList& functions, QSize screen = QSize(1440, 900))
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qSkip("this run is on the desktop already", __FILE__, __LINE__);
        return;
    }
    if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))) {
        QTest::qSkip("no accessibility bus launcher here", __FILE__, __LINE__);
        return;
    }
    quib::tests::runOnVirtualDesktop(
        {quib::tests::ownCommand() + functions, {QStringLiteral("QUIB_ATSPI_REQUIRED=1")}, screen});
}

// The accessibility bus, over a connection of this name, or null after a skip (no desktop
// platform or bus); call it from a test function and return on null. Where the test must
// run on the bus (QUIB_ATSPI_REQUIRED, as the virtual-desktop run sets), a missing bus fails.
inline std::unique_ptr<Bus> openBus(const QString& connection)
{
    const auto skip = [](const char* why) {
        if (qEnvironmentVariableIsSet("QUIB_ATSPI_REQUIRED"))
            QTest::qFail(why, __FILE__, __LINE__);
        else
            QTest::qSkip(why, __FILE__, __LINE__);
    };
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        skip("the accessibility bridge runs only on a desktop platform (xcb); this run is offscreen");
        return nullptr;
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        skip("no session bus");
        return nullptr;
    }
    const QDBusMessage address = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    if (address.type() != QDBusMessage::ReplyMessage) {
        skip(qPrintable(QStringLiteral("no accessibility bus: ") + address.errorMessage()));
        return nullptr;
    }
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    return std::make_unique<Bus>(
        QDBusConnection::connectToBus(address.arguments().first().toString(), connection));
}

// Our application among the registry's, waited for up to 10 s; empty when it never came.
inline Ref ourApplication(const Bus& bus)
{
    const Ref root{QStringLiteral("org.a11y.atspi.Registry"),
                   QDBusObjectPath("/org/a11y/atspi/accessible/root")};
    Ref app;
    const bool found = QTest::qWaitFor(
        [&] {
            for (const Ref& r : bus.children(root))
                if (bus.property(r, QStringLiteral("Name")) == QCoreApplication::applicationName())
                    app = r;
            return !app.service.isEmpty();
        },
        10000);
    return found ? app : Ref{};
}

// The element of a widget over the bus.
inline Ref refOf(const Ref& app, QObject* widget)
{
    return Ref{app.service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") +
                                            QString::number(QAccessible::uniqueId(
                                                QAccessible::queryAccessibleInterface(widget))))};
}

// Keys as a keyboard user presses them, on the control that has the focus.
inline void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
{
    QTest::keyClick(QApplication::focusWidget(), k, mods);
}

// Tab until the focus is on a control whose name starts with `name` (and of `role`, when
// given); false after a whole round without it, with the names met.
inline bool tabTo(const QString& name, QAccessible::Role role = QAccessible::NoRole)
{
    QList<QWidget*> seen;
    for (QWidget* w = QApplication::focusWidget(); w && !seen.contains(w); w = QApplication::focusWidget()) {
        if (readName(w).startsWith(name) &&
            (role == QAccessible::NoRole || QAccessible::queryAccessibleInterface(w)->role() == role))
            return true;
        seen << w;
        QTest::keyClick(w, Qt::Key_Tab);
        // While a reader listens, the bridge hands a key to the registry first and it
        // arrives in its own turn.
        const bool moved = QTest::qWaitFor([w] { return QApplication::focusWidget() != w; }, 1000);
        Q_UNUSED(moved);
    }
    QStringList names;
    for (QWidget* w : seen)
        names << readName(w);
    qWarning().noquote() << "no" << name << "among" << names.join(QStringLiteral(", "));
    return false;
}

} // namespace AtSpiBus

// Waits for `cond` up to `ms` by the clock. QTRY counts the turns of its loop instead and,
// past its limit, tries twice as long again before it fails: with a condition that takes
// time of its own (asking the bus, a round of Tab) a failing step ran for many minutes.
#define WAIT_VERIFY(cond, ms, message) QVERIFY2(QTest::qWaitFor([&] { return bool(cond); }, ms), message)
