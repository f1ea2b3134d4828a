// The freedesktop notification centre against a fake notification server on a private
// bus: what is sent, markup, replacement by identifier, clicks (only from the server,
// only for our ids), and silence when no server runs.

#include "common/fixtures.h"
#include "common/testmain.h"
#include "platform/freedesktopnotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// A dbus-daemon of our own, so no test touches the desktop session.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                               "<auth>EXTERNAL</auth><policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                               "<allow own=\"*\"/></policy></busconfig>")
                    .arg(m_dir.path())
                    .toUtf8());
        f.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool isUp() const { return !m_address.isEmpty(); }

    QDBusConnection connect(const QString& name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

// Asks the bus itself something over `bus` and waits for the answer. The bus handles a
// connection's messages in order and Qt hands its answers over in order, so by then the
// bus has passed on everything sent over `bus` before, and every answer to it has been
// handled.
bool roundTrip(const QDBusConnection& bus)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"))));
    QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
    return answered.wait(5000) && !watcher.isError();
}

struct NotifyCall
{
    QString app;
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout;
};

struct RecordingDelegate : NotificationDelegate
{
    void didReceive(const QVariantMap& userInfo) override { clicks.append(userInfo); }
    QList<QVariantMap> clicks;
};

LocalNotification sample(const QString& identifier,
                         const QString& url = QStringLiteral("https://quib.example/x"))
{
    return LocalNotification{identifier, QStringLiteral("Вход с нового устройства"),
                             QStringLiteral("a < b & <b>c</b>"), QVariantMap{{QStringLiteral("url"), url}}};
}

} // namespace

// Answers like a notification daemon and records the calls.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationServer(QDBusConnection bus, QStringList capabilities)
        : m_bus(std::move(bus)), m_capabilities(std::move(capabilities))
    {
    }
    bool publish()
    {
        return m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(serviceName);
    }
    void emitSignal(const QString& name, const QVariantList& args) { emitFrom(m_bus, name, args); }
    static void emitFrom(QDBusConnection bus, const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(objectPath, serviceName, name);
        signal.setArguments(args);
        bus.send(signal);
    }

    QList<NotifyCall> calls;
    QList<uint> ids;

public Q_SLOTS:
    QStringList GetCapabilities() { return m_capabilities; }
    uint Notify(const QString& app, uint replaces, const QString& /*icon*/, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        calls.append({app, replaces, summary, body, actions, hints, timeout});
        const uint id = replaces ? replaces : m_next++;
        ids.append(id);
        return id;
    }

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    uint m_next = 41;
};

class TestFreedesktopNotifications : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sendsTheNotification_data();
    void sendsTheNotification();
    void sameIdentifierReplaces();
    void clicks();
    void serverThatNeverClosesKeepsTheNewest();
    void silentWithoutServer();
    void silentWithoutBus();

private:
    std::unique_ptr<PrivateBus> m_bus;
    int m_round = 0;
};

void TestFreedesktopNotifications::init()
{
    m_bus = std::make_unique<PrivateBus>();
    if (!m_bus->isUp())
        QSKIP("dbus-daemon is not available");
    ++m_round;
}

void TestFreedesktopNotifications::cleanup()
{
    m_bus.reset();
}

void TestFreedesktopNotifications::sendsTheNotification_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");

    QTest::newRow("plain server") << QStringList{"actions", "body"} << "a < b & <b>c</b>";
    QTest::newRow("markup server: the text stays text")
        << QStringList{"actions", "body", "body-markup"} << "a &lt; b &amp; &lt;b&gt;c&lt;/b&gt;";
}

void TestFreedesktopNotifications::sendsTheNotification()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);

    FakeNotificationServer server(m_bus->connect(QStringLiteral("server%1").arg(m_round)), capabilities);
    QVERIFY(server.publish());
    FreedesktopNotifications center(m_bus->connect(QStringLiteral("client%1").arg(m_round)));

    center.add(sample("quib.n1"));
    QTRY_COMPARE(server.calls.size(), 1);
    const NotifyCall& call = server.calls.first();
    QCOMPARE(call.app, QStringLiteral("QUIB"));
    QCOMPARE(call.replaces, 0u);
    QCOMPARE(call.summary, QStringLiteral("Вход с нового устройства"));
    QCOMPARE(call.body, body);
    QVERIFY(call.actions.size() % 2 == 0);
    QCOMPARE(call.actions.value(0), QStringLiteral("default"));
    QCOMPARE(call.timeout, -1);
    QTRY_COMPARE(center.shownIds(), QList<uint>{server.ids.first()});
}

void TestFreedesktopNotifications::sameIdentifierReplaces()
{
    FakeNotificationServer server(m_bus->connect(QStringLiteral("server%1").arg(m_round)), {"actions"});
    QVERIFY(server.publish());
    FreedesktopNotifications center(m_bus->connect(QStringLiteral("client%1").arg(m_round)));

    center.add(sample("quib.a"));
    QTRY_COMPARE(center.shownIds().size(), 1);
    center.add(sample("quib.b"));
    QTRY_COMPARE(center.shownIds().size(), 2);
    center.add(sample("quib.a"));
    QTRY_COMPARE(server.calls.size(), 3);
    QCOMPARE(server.calls.at(1).replaces, 0u);
    QCOMPARE(server.calls.at(2).replaces, server.ids.at(0));
}

void TestFreedesktopNotifications::clicks()
{
    FakeNotificationServer server(m_bus->connect(QStringLiteral("server%1").arg(m_round)), {"actions"});
    QVERIFY(server.publish());
    FreedesktopNotifications center(m_bus->connect(QStringLiteral("client%1").arg(m_round)));
    RecordingDelegate delegate;
    center.setDelegate(&delegate);

    center.add(sample("quib.a", "https://quib.example/a"));
    center.add(sample("quib.b", "https://quib.example/b"));
    QTRY_COMPARE(center.shownIds().size(), 2);
    const uint a = server.ids.at(0);
    const uint b = server.ids.at(1);

    // Someone else on the bus claims a click: ignored.
    QDBusConnection stranger = m_bus->connect(QStringLiteral("stranger%1").arg(m_round));
    FakeNotificationServer::emitFrom(stranger, "ActionInvoked", {a, QStringLiteral("default")});
    // Passed on by the bus before anything the server sends next.
    QVERIFY(roundTrip(stranger));
    // The server: another action, and an id that is not ours.
    server.emitSignal("ActionInvoked", {a, QStringLiteral("other")});
    server.emitSignal("ActionInvoked", {uint(999), QStringLiteral("default")});
    // A real click on b, last: once it is in, everything before it has been handled.
    server.emitSignal("ActionInvoked", {b, QStringLiteral("default")});
    QTRY_COMPARE(delegate.clicks.size(), 1);
    const QVariantMap clickedB{{"url", "https://quib.example/b"}};
    QCOMPARE(delegate.clicks, QList<QVariantMap>{clickedB});

    // Closed notifications are forgotten, and a late click on one does nothing.
    server.emitSignal("NotificationClosed", {a, uint(2)});
    QTRY_COMPARE(center.shownIds(), QList<uint>{b});
    server.emitSignal("ActionInvoked", {a, QStringLiteral("default")});
    // Closing b after it: once b is gone, the late click has been handled.
    server.emitSignal("NotificationClosed", {b, uint(2)});
    QTRY_VERIFY(center.shownIds().isEmpty());
    QCOMPARE(delegate.clicks.size(), 1);
}

void TestFreedesktopNotifications::serverThatNeverClosesKeepsTheNewest()
{
    FakeNotificationServer server(m_bus->connect(QStringLiteral("server%1").arg(m_round)), {"actions"});
    QVERIFY(server.publish());
    FreedesktopNotifications center(m_bus->connect(QStringLiteral("client%1").arg(m_round)));
    RecordingDelegate delegate;
    center.setDelegate(&delegate);

    const qsizetype count = FreedesktopNotifications::tracked + 5;
    // The first one waits for the server's capabilities; the others go straight out.
    center.add(sample(QStringLiteral("quib.0"), QStringLiteral("https://quib.example/0")));
    QTRY_COMPARE(center.shownIds().size(), 1);
    for (qsizetype i = 1; i < count; ++i)
        center.add(
            sample(QStringLiteral("quib.%1").arg(i), QStringLiteral("https://quib.example/%1").arg(i)));
    QTRY_COMPARE(server.ids.size(), count);
    // Replies come in order: once the last one is tracked, all have been handled.
    QTRY_VERIFY(center.shownIds().contains(server.ids.last()));
    QCOMPARE(center.shownIds().size(), FreedesktopNotifications::tracked);
    QVERIFY(!center.shownIds().contains(server.ids.first()));

    // The newest still answer a click; the oldest were let go.
    server.emitSignal("ActionInvoked", {server.ids.first(), QStringLiteral("default")});
    server.emitSignal("ActionInvoked", {server.ids.last(), QStringLiteral("default")});
    QTRY_COMPARE(delegate.clicks.size(), 1);
    QCOMPARE(delegate.clicks.first().value("url"),
             QVariant(QStringLiteral("https://quib.example/%1").arg(count - 1)));
}

void TestFreedesktopNotifications::silentWithoutServer()
{
    const QDBusConnection bus = m_bus->connect(QStringLiteral("client%1").arg(m_round));
    FreedesktopNotifications center(bus);
    QElapsedTimer clock;
    clock.start();
    center.add(sample("quib.a"));
    center.add(sample("quib.b"));
    QVERIFY(clock.elapsed() < 500);
    // The bus's refusal of the question is handled, and so is the answer to anything the
    // centre sent on hearing it.
    QVERIFY(roundTrip(bus));
    QVERIFY(roundTrip(bus));
    QVERIFY(center.shownIds().isEmpty());

    // A server that starts later gets the next notification.
    FakeNotificationServer server(m_bus->connect(QStringLiteral("server%1").arg(m_round)), {"actions"});
    QVERIFY(server.publish());
    center.add(sample("quib.c"));
    QTRY_COMPARE(server.calls.size(), 1);
    QTRY_COMPARE(center.shownIds(), QList<uint>{server.ids.first()});
}

void TestFreedesktopNotifications::silentWithoutBus()
{
    FreedesktopNotifications center(QDBusConnection(QStringLiteral("no-such-connection")));
    center.add(sample("quib.a"));
    runPostedWork();
    QVERIFY(center.shownIds().isEmpty());
}

QUIB_TEST_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktopnotifications.moc"
