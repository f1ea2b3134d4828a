// The live desktop probes against a private message bus with a fake settings
// portal and a fake power-profiles daemon, speaking the real interfaces.

#include "common/testmain.h"
#include "platform/livedesktopprobes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString powerPath = QStringLiteral("/net/hadess/PowerProfiles");
} // namespace

// The adaptor puts its slots on the bus under the interface named in its class info, on whichever
// object is its parent. It sends no signal when a field changes: the test sends SettingChanged
// itself.
class FakePortal : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    // An unsigned value, as the signal later carries it: 1 must read as dark, 2 as not dark.
    uint scheme = 1;
    bool animations = false;

public Q_SLOTS:
    // The old Read wraps the value in a second variant; the probe must see through it.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        QVariant inner;
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            inner = QVariant::fromValue(scheme);
        else if (group == QLatin1String("org.gnome.desktop.interface") &&
                 key == QLatin1String("enable-animations"))
            inner = QVariant::fromValue(animations);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(inner)));
    }
};

// ActiveProfile is read over the bus through the standard Properties interface. Writing the
// profile field announces nothing, so the test can change what is served and what is announced
// apart from each other.
class FakePower : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    explicit FakePower(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString activeProfile() const { return profile; }
    QString profile = QStringLiteral("balanced");
};

class TestDesktopProbes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without forking, the daemon stays our child process and cleanupTestCase() can end it. It
        // prints its address on standard output, which is where the next lines read it.
        m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address"});
        if (!m_bus.waitForStarted(5000))
            QSKIP("dbus-daemon is not available");
        QVERIFY(m_bus.waitForReadyRead(5000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Both well-known buses point at the private one, before Qt first opens them.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

        // The fakes get a named connection of their own, apart from Qt's shared session and system
        // connections.
        m_services = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-services")));
        QVERIFY(m_services->isConnected());
        // The parent objects are members and delete the adaptors; the raw pointers only let the
        // test change what is served.
        m_portal = new FakePortal(&m_portalObject);
        m_power = new FakePower(&m_powerObject);
        // Each object is registered before its service name is claimed, so a client that sees the
        // name finds the object already there.
        QVERIFY(m_services->registerObject(portalPath, &m_portalObject));
        QVERIFY(m_services->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(m_services->registerObject(powerPath, &m_powerObject));
        QVERIFY(m_services->registerService(QStringLiteral("net.hadess.PowerProfiles")));
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished(3000);
    }

    void readsAndFollowsTheDesktop()
    {
        // Set before the probes exist, so that their first reading finds these values. The fakes
        // live in this thread and answer while its event loop runs, hence the QTRY checks.
        m_portal->scheme = 1;
        m_portal->animations = false;
        m_power->profile = QStringLiteral("power-saver");
        LiveDesktopProbes probes;
        QVERIFY(probes.physicalMemory() > 0);
        QTRY_VERIFY(probes.prefersDark());
        QTRY_VERIFY(probes.reduceMotion());
        QTRY_VERIFY(probes.lowPowerMode());

        // The spy starts only once the first dark answer is in, so the single change counted below
        // belongs to the signal.
        QSignalSpy appearance(&probes, &DesktopProbes::appearanceChanged);
        // The fake still holds 1, so a probe that read the portal again would stay dark: the new
        // answer has to come from the value in the signal.
        settingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                       QVariant::fromValue(2u));
        QTRY_COMPARE(appearance.count(), 1);
        QVERIFY(!probes.prefersDark());

        settingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                       QVariant(true));
        QTRY_VERIFY(!probes.reduceMotion());

        // The arguments are the interface, the changed properties with their values, and the names
        // of properties changed without a value, here none. The fake still serves power-saver, so
        // the value must be taken from this map.
        QDBusMessage changed =
            QDBusMessage::createSignal(powerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("net.hadess.PowerProfiles")
                << QVariantMap{{QStringLiteral("ActiveProfile"), QStringLiteral("performance")}}
                << QStringList();
        QVERIFY(m_services->send(changed));
        QTRY_VERIFY(!probes.lowPowerMode());
    }

private:
    void settingChanged(const QString& group, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            portalPath, QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The value is wrapped so that it travels as a D-Bus variant, not as a bare number or
        // boolean.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(m_services->send(signal));
    }

    QProcess m_bus;
    std::unique_ptr<QDBusConnection> m_services;
    QObject m_portalObject;
    QObject m_powerObject;
    FakePortal* m_portal = nullptr;
    FakePower* m_power = nullptr;
};

QUIB_TEST_MAIN(TestDesktopProbes)
#include "tst_desktopprobes.moc"
