#include "atspistates.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QStringList>

namespace AtSpiStates {
namespace {

// Qt names its connection to the accessibility bus so; it is up while the bridge is.
constexpr auto connectionName = "a11y";
constexpr auto eventInterface = "org.a11y.atspi.Event.Object";
constexpr auto stateChanged = "StateChanged";
constexpr auto pathPrefix = "/org/a11y/atspi/accessible/";

// An element as the bus names it: the bus name of its process and its object path.
struct Reference
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& a, const Reference& r)
{
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Reference& r)
{
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

} // namespace
} // namespace AtSpiStates

Q_DECLARE_METATYPE(AtSpiStates::Reference)

namespace AtSpiStates {
namespace {

// The kinds Qt 6.4's bridge drops and this layer sends.
const QStringList& kinds()
{
    static const QStringList list{QStringLiteral("expanded"), QStringLiteral("selected")};
    return list;
}

// Counts the StateChanged signals of our own process that come back from the bus: more of
// a kind than we sent means the bridge sends that kind too.
class Echo final : public QObject
{
    Q_OBJECT
public:
    QHash<QString, int> sent, seen;
    QHash<QString, bool> bridge;
    QString service; // the connection the echo listens on, once it does

    void listen(QDBusConnection& bus)
    {
        if (service == bus.baseService())
            return;
        service = bus.baseService();
        bus.connect(service, QString(), QLatin1String(eventInterface), QLatin1String(stateChanged), this,
                    SLOT(heard(QDBusMessage)));
    }

public Q_SLOTS:
    void heard(const QDBusMessage& message)
    {
        const QString kind = message.arguments().value(0).toString();
        if (!kinds().contains(kind))
            return;
        if (++seen[kind] > sent.value(kind))
            bridge[kind] = true;
    }
};

Echo& echo()
{
    static Echo* instance = new Echo;
    return *instance;
}

QString pathOf(QAccessibleInterface* iface)
{
    // The bridge's own rule: the application is the root, every other element its id.
    if (iface->role() == QAccessible::Application)
        return QLatin1String(pathPrefix) + QLatin1String("root");
    return QLatin1String(pathPrefix) + QString::number(QAccessible::uniqueId(iface));
}

void send(QDBusConnection& bus, QAccessibleInterface* iface, const QString& kind, bool on)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<Reference>();
        return true;
    }();
    Q_UNUSED(registered);
    const QString path = pathOf(iface);
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QLatin1String(eventInterface), QLatin1String(stateChanged));
    // The form the bridge gives "checked": kind, detail 1 and 2, the element, the application.
    signal << kind << int(on) << 0
           << QVariant::fromValue(
                  QDBusVariant(QVariant::fromValue(Reference{bus.baseService(), QDBusObjectPath(path)})))
           << QVariant::fromValue(Reference{
                  bus.baseService(), QDBusObjectPath(QLatin1String(pathPrefix) + QLatin1String("root"))});
    if (bus.send(signal))
        ++echo().sent[kind];
}

} // namespace

void forward(QAccessibleStateChangeEvent& event)
{
    if (!QAccessible::isActive())
        return;
    QDBusConnection bus{QLatin1String(connectionName)};
    if (!bus.isConnected())
        return;
    QAccessibleInterface* iface = event.accessibleInterface();
    if (!iface || !iface->isValid())
        return;
    Echo& e = echo();
    e.listen(bus);
    const QAccessible::State changed = event.changedStates();
    const QAccessible::State now = iface->state();
    const auto maybeSend = [&](const QString& kind, bool on) {
        if (!e.bridge.value(kind))
            send(bus, iface, kind, on);
    };
    if (changed.expanded || changed.collapsed)
        maybeSend(kinds()[0], now.expanded);
    if (changed.selected)
        maybeSend(kinds()[1], now.selected);
}

bool bridgeSends(const QString& kind)
{
    return echo().bridge.value(kind);
}

} // namespace AtSpiStates

#include "atspistates.moc"
