/*
 * Fills the state kept by DesktopProbes from the memory size and from the session and system
 * D-Bus. The constructor subscribes to each change signal before it sends the matching first read,
 * so a change that falls between the two is not lost. First replies and later signals meet in the
 * same setters: portal values pass through applySetting(), the power profile goes straight to
 * setLowPowerMode(). Both arrive through the event loop, so only the memory size is known when the
 * constructor returns.
 */
#include "livedesktopprobes.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>

#include <unistd.h>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The interface is kept apart from the service because it travels as an argument of the Get call,
// which itself goes to the properties interface.
struct PowerService
{
    QString service, path, interface;
};
// The daemon's old and new names; whichever answers is used.
const PowerService powerServices[] = {
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
     QStringLiteral("net.hadess.PowerProfiles")},
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
     QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
     QStringLiteral("org.freedesktop.UPower.PowerProfiles")},
};

// Returns 0 when the size is unknown, since sysconf gives -1 on failure. Widening before the
// product keeps a 32-bit long from overflowing: 2097152 pages of 4096 bytes make 8589934592 bytes,
// 8 GiB.
quint64 readPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return quint64(pages) * quint64(pageSize);
}

// The portal wraps values in one or two variant layers depending on its version.
QVariant unwrap(QVariant v)
{
    // Peels layers until the value is no longer a QDBusVariant, so callers need not know the
    // depth; a plain value comes back unchanged.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}
} // namespace

LiveDesktopProbes::LiveDesktopProbes(QObject* parent) : DesktopProbes(parent)
{
    setPhysicalMemory(readPhysicalMemory());
    // Without a stated wish the application palette decides; follow its changes.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);

    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // A slot that takes the whole QDBusMessage needs no typed parameters to match the
        // signal's, so it checks the arguments itself.
        session.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                        SLOT(onSettingChanged(QDBusMessage)));
        readSetting(appearanceGroup, QStringLiteral("color-scheme"));
        readSetting(gnomeInterface, QStringLiteral("enable-animations"));
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        // Both names are subscribed to and asked. A name nobody owns answers with an error, which
        // readPowerProfile() ignores, so it cannot overwrite what the other one reported.
        for (const PowerService& p : powerServices) {
            system.connect(p.service, p.path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                           SLOT(onPowerPropertiesChanged(QDBusMessage)));
            readPowerProfile(p.service, p.path, p.interface);
        }
    }
}

// Sits on the application, so it sees events of other objects too; the test on `watched` keeps one
// palette change from being announced once per object. A stated colour scheme outranks the
// palette. The event is passed on, not consumed here.
bool LiveDesktopProbes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange &&
        !hasColorScheme())
        Q_EMIT appearanceChanged();
    return DesktopProbes::eventFilter(watched, event);
}

void LiveDesktopProbes::readSetting(const QString& group, const QString& key)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << group << key;
    // No answer within 2000 ms counts as an error. The watcher is a child of this object, so a
    // pending read ends with it.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    // Group and key are captured by value, because the caller's strings may be gone when the reply
    // comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError())
            applySetting(group, key, unwrap(reply.value().variant()));
    });
}

void LiveDesktopProbes::onSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // The signal carries group, key and value; a message of another shape is ignored.
    if (args.size() == 3)
        applySetting(args[0].toString(), args[1].toString(), unwrap(args[2]));
}

// Shared end of the first read and the change signal. The portal announces other settings as well,
// and those match neither branch.
void LiveDesktopProbes::applySetting(const QString& group, const QString& key, const QVariant& value)
{
    if (group == appearanceGroup && key == QLatin1String("color-scheme")) {
        // 1 = prefer dark, 2 = prefer light, 0 = no preference.
        const uint scheme = value.toUInt();
        // True means dark. A value that is not a number converts to 0 and so, like 3 or above,
        // clears the preference.
        setColorScheme(scheme == 1   ? std::optional<bool>(true)
                       : scheme == 2 ? std::optional<bool>(false)
                                     : std::nullopt);
    } else if (group == gnomeInterface && key == QLatin1String("enable-animations")) {
        setReduceMotion(!value.toBool());
    }
}

void LiveDesktopProbes::readPowerProfile(const QString& service, const QString& path,
                                         const QString& interface)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << QStringLiteral("ActiveProfile");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // Profiles other than power-saver, such as balanced, count as normal power. An error
        // leaves the mode as it was.
        if (!reply.isError())
            setLowPowerMode(unwrap(reply.value().variant()).toString() == QLatin1String("power-saver"));
    });
}

// Serves both daemon names: the first argument is the interface, and the shared ending
// "PowerProfiles" fits either one.
void LiveDesktopProbes::onPowerPropertiesChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2 || !args[0].toString().endsWith(QLatin1String("PowerProfiles")))
        return;
    // The dictionary arrives still marshalled, as a QDBusArgument, and has to be cast before it
    // can be searched.
    const QVariantMap changed = qdbus_cast<QVariantMap>(args[1]);
    const auto it = changed.find(QStringLiteral("ActiveProfile"));
    // The signal lists only what changed, so a missing ActiveProfile means the mode stays, not
    // that it is off.
    if (it != changed.end())
        setLowPowerMode(unwrap(*it).toString() == QLatin1String("power-saver"));
}
