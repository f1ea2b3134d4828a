// The tabs and the home screen as a screen reader on the desktop sees them: over the
// accessibility bus, through Qt's bridge. Needs a desktop platform and the bus, so it
// skips (with the reason) under the offscreen platform of the normal run; run it with
//   xvfb-run -a dbus-run-session -- env QT_QPA_PLATFORM=xcb build/tests/tst_atspi

#include "shellfixture.h"

#include "common/testsupport.h"
#include "shell/maintabs.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>

namespace {

struct Ref
{
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& a, const Ref& r)
{
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, Ref& r)
{
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

} // namespace

Q_DECLARE_METATYPE(Ref)

namespace {

constexpr auto accessible = "org.a11y.atspi.Accessible";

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
    QDBusMessage call(const Ref& r, const char* interface, const QString& method, const QVariantList& args = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(r.service, r.path.path(), QLatin1String(interface), method);
        m.setArguments(args);
        return m_bus.call(m, QDBus::BlockWithGui, 5000);
    }

    QString property(const Ref& r, const QString& name) const
    {
        const QDBusMessage reply = call(r, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                                        {QLatin1String(accessible), name});
        return reply.arguments().isEmpty() ? QString()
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

    void walk(const Ref& r, int depth, QList<Node>& out) const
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
        out << n;
        for (const Ref& child : children(r))
            walk(child, depth + 1, out);
    }

private:
    QDBusConnection m_bus;
};

bool hasState(const Node& n, int bit)
{
    const int word = bit / 32;
    return word < n.states.size() && (n.states[word] >> (bit % 32)) & 1u;
}

// AT-SPI state bits.
constexpr int checked = 4, focusable = 11, selected = 23, showing = 25, busy = 3;

} // namespace

class TestAtSpi : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private Q_SLOTS:
    void homeOverTheBus()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the accessibility bridge runs only on a desktop platform (xcb); this run is offscreen");
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.isConnected())
            QSKIP("no session bus");
        const QDBusMessage address = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (address.type() != QDBusMessage::ReplyMessage)
            QSKIP(qPrintable(QStringLiteral("no accessibility bus: ") + address.errorMessage()));
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
        Bus bus(QDBusConnection::connectToBus(address.arguments().first().toString(), QStringLiteral("a11y-test")));

        ShellFixture f;
        auto model = f.make();
        model->setVpnKnown(true);
        model->feed(QJsonObject{{"state", "offline"}});
        const QString berlin = QStringLiteral("🇩🇪 Берлин");
        model->setProfiles({profileNamed(berlin)});
        model->setProbe({{berlin, probeResult(42, std::nullopt, berlin)}});
        MainTabs tabs(*model);
        tabs.setWindowTitle(QStringLiteral("QUIB"));
        tabs.resize(440, 900);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QVERIFY(f.service.drained());

        // Our application among the registry's.
        const Ref root{QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath("/org/a11y/atspi/accessible/root")};
        Ref app;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (const Ref& r : bus.children(root))
                                         if (bus.property(r, QStringLiteral("Name")) == QCoreApplication::applicationName())
                                             app = r;
                                     return !app.service.isEmpty();
                                 }()),
                                 10000);

        QList<Node> nodes;
        bus.walk(app, 0, nodes);
        QStringList lines;
        const Node* power = nullptr;
        for (const Node& n : nodes) {
            if (!hasState(n, showing) || (n.name.trimmed().isEmpty() && !hasState(n, focusable)))
                continue;
            QString line = QString(n.depth * 2, QLatin1Char(' ')) + n.role + QStringLiteral(" \"") + n.name + u'"';
            if (!n.description.isEmpty())
                line += QStringLiteral(" (") + n.description + u')';
            if (hasState(n, checked))
                line += QStringLiteral(" checked");
            if (hasState(n, selected))
                line += QStringLiteral(" selected");
            if (hasState(n, busy))
                line += QStringLiteral(" busy");
            if (hasState(n, focusable))
                line += QStringLiteral(" focusable");
            lines << line;
            if (n.role == QStringLiteral("check box") && n.name == QStringLiteral("Защита"))
                power = &n;
        }
        QFile dump(testOutputDir() + QStringLiteral("/atspi-home-off.txt"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(lines.join(u'\n').toUtf8() + '\n');
        qInfo().noquote() << lines.join(u'\n');

        QVERIFY2(power, "no toggle named Защита");
        QCOMPARE(power->description, QStringLiteral("Выключена"));
        QVERIFY(hasState(*power, focusable));
        const auto has = [&](const QString& line) {
            return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.trimmed() == line; });
        };
        QVERIFY(has(QStringLiteral("page tab \"Защита\" selected focusable")));
        // A row the block paints itself is a button of its own.
        QVERIFY(has(QStringLiteral("push button \"Германия, Пинг 42 миллисекунд\" focusable")));
        // Its default action over the bus connects.
        bus.call(power->ref, "org.a11y.atspi.Action", QStringLiteral("DoAction"), {0});
        QTRY_COMPARE(model->connectCalls, 1);
    }
};

QTEST_MAIN(TestAtSpi)
#include "tst_atspi.moc"
