// The reduced-graphics decision and the window-wide flag.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/motion/litechoice.h"
#include "design/motion/litegraphics.h"
#include "design/motion/litegraphicsroot.h"
#include "platform/desktopprobes.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Being 64 bits wide, it lets 16 * GiB (2 to the power 34) fit, and it gives the memory column the
// quint64 it declares.
constexpr quint64 GiB = 1024ull * 1024 * 1024;
}

class TestLiteGraphics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<qint64>("choice");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<quint64>("memory");
        QTest::addColumn<bool>("lite");
        // The choice comes first: 1 turns lite on, 0 and 2 turn it off whatever the desktop
        // reports, and any negative number leaves it to the desktop, where one reason is enough.
        QTest::newRow("on") << qint64(1) << false << false << 16 * GiB << true;
        QTest::newRow("off beats reduce motion") << qint64(0) << true << true << 2 * GiB << false;
        QTest::newRow("2 counts as off") << qint64(2) << true << false << 16 * GiB << false;
        QTest::newRow("auto, nothing asks") << qint64(-1) << false << false << 16 * GiB << false;
        QTest::newRow("auto, reduce motion") << qint64(-1) << true << false << 16 * GiB << true;
        QTest::newRow("any negative is auto") << qint64(-7) << true << false << 16 * GiB << true;
        QTest::newRow("auto, low power") << qint64(-1) << false << true << 16 * GiB << true;
        // The memory limit is strict: 4294967296 bytes is enough, one byte less turns lite on.
        QTest::newRow("auto, exactly 4 GiB") << qint64(-1) << false << false << 4 * GiB << false;
        QTest::newRow("auto, just below 4 GiB") << qint64(-1) << false << false << 4 * GiB - 1 << true;
    }
    void resolve()
    {
        QFETCH(qint64, choice);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, lowPower);
        QFETCH(quint64, memory);
        QFETCH(bool, lite);
        DesktopProbes desktop;
        desktop.setLowPowerMode(lowPower);
        desktop.setPhysicalMemory(memory);
        QCOMPARE(LiteChoice::resolve(choice, reduceMotion, desktop), lite);
        // The call without probes must reach the same answer through the shared ones.
        DesktopProbes::setShared(&desktop);
        QCOMPARE(LiteChoice::resolve(choice, reduceMotion), lite);
        // desktop is a local, so the shared pointer is cleared before it goes out of scope.
        DesktopProbes::setShared(nullptr);
    }

    void rootFollowsEveryInput()
    {
        IsolatedDefaults defaults;
        DesktopProbes desktop;
        // Plenty of memory, so that only the inputs changed below can turn the flag on.
        desktop.setPhysicalMemory(16 * GiB);
        LiteGraphics& flag = LiteGraphics::shared();
        LiteGraphicsRoot root(defaults.store(), desktop, flag);
        QCOMPARE(flag.value(), false); // absent = automatic, nothing asks

        // Attached after the root has set its first value, so only the changes below are counted.
        QSignalSpy spy(&flag, &LiteGraphics::changed);
        desktop.setLowPowerMode(true); // while the window is open
        QCOMPARE(flag.value(), true);
        desktop.setLowPowerMode(false);
        QCOMPARE(flag.value(), false);
        desktop.setReduceMotion(true);
        QCOMPARE(flag.value(), true);
        // Reduce motion is still on here, so this shows the stored choice overruling it.
        defaults.store().set(QStringLiteral("liteGraphics"), 0);
        QCOMPARE(flag.value(), false);
        defaults.store().set(QStringLiteral("liteGraphics"), 1);
        QCOMPARE(flag.value(), true);
        // On, off, on, off, on: one signal for each of the five changes.
        QCOMPARE(spy.count(), 5);
        // Back to automatic while reduce motion still asks; only switching that off as well lets
        // the flag drop.
        defaults.store().set(QStringLiteral("liteGraphics"), -1);
        desktop.setReduceMotion(false);
        QCOMPARE(flag.value(), false);
    }
};

QUIB_TEST_MAIN(TestLiteGraphics)
#include "tst_litegraphics.moc"
