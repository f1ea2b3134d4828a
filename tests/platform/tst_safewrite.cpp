// A file is replaced only by a complete copy: a full disk or a failing device leaves the
// old file as it was and no half-written file beside it.

#include "common/testmain.h"
#include "platform/safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

Q_DECLARE_METATYPE(SafeWrite::Step)

namespace {
QByteArray bytesAt(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool putBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Fills the file system `folder` is on until it takes no more.
void fillDisk(const QString& folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
}
} // namespace

class TestSafeWrite : public QObject
{
    Q_OBJECT

    const QByteArray m_old = QByteArrayLiteral("[General]\ntheme=\"[\\\"dark\\\"]\"\n");
    bool m_ownMounts = false;

private Q_SLOTS:
    void initTestCase()
    {
        // A small file system of our own, seen by this thread alone, stands for a full disk;
        // without the right to mount one those cases are skipped.
        m_ownMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    void cleanup() { SafeWrite::failForTests(std::nullopt); }

    void keepsTheOldFileUnlessWhollyWritten_data()
    {
        QTest::addColumn<int>("freeKiB"); // left on a small file system of its own; -1: the usual disk
        QTest::addColumn<int>("newBytes");
        QTest::addColumn<int>("failingStep"); // a SafeWrite::Step made to fail, or -1
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("replaced");
        using S = SafeWrite::Step;
        QTest::newRow("disk with room") << 64 << 20000 << -1 << 0 << true;
        QTest::newRow("full disk") << 0 << 65 << -1 << 0 << false;
        QTest::newRow("room for a part") << 16 << 40000 << -1 << 0 << false;
        QTest::newRow("usual disk") << -1 << 65 << -1 << 0 << true;
        QTest::newRow("new file refused") << -1 << 65 << int(S::create) << EACCES << false;
        QTest::newRow("write fails") << -1 << 65 << int(S::write) << EIO << false;
        QTest::newRow("sync fails") << -1 << 65 << int(S::sync) << EIO << false;
        QTest::newRow("close reports the loss") << -1 << 65 << int(S::close) << EDQUOT << false;
        QTest::newRow("rename fails") << -1 << 65 << int(S::rename) << EXDEV << false;
        QTest::newRow("empty content") << -1 << 0 << -1 << 0 << true;
    }
    void keepsTheOldFileUnlessWhollyWritten()
    {
        QFETCH(int, freeKiB);
        QFETCH(int, newBytes);
        QFETCH(int, failingStep);
        QFETCH(int, error);
        QFETCH(bool, replaced);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray native = QFile::encodeName(folder);
        const auto unmount = qScopeGuard([&] {
            if (freeKiB >= 0)
                ::umount2(native.constData(), MNT_DETACH);
        });
        if (freeKiB >= 0) {
            if (!m_ownMounts)
                QSKIP("no mount namespace of our own here");
            // The old file and the space left take a page each; the filler takes the rest.
            const QByteArray options = "size=" + QByteArray::number(64 + 4 + freeKiB) + "k";
            QVERIFY2(::mount("tmpfs", native.constData(), "tmpfs", 0, options.constData()) == 0,
                     std::strerror(errno));
        }
        const QString path = QDir(folder).filePath(QStringLiteral("defaults.conf"));
        QVERIFY(putBytes(path, m_old));
        if (freeKiB >= 0) {
            QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            QVERIFY(filler.write(QByteArray(64 * 1024, 'f')) == 64 * 1024 && filler.flush());
            if (freeKiB == 0)
                fillDisk(folder);
        }
        if (failingStep >= 0)
            SafeWrite::failForTests(SafeWrite::Step(failingStep), error);

        const QByteArray next(newBytes, 'n');
        QString why;
        QCOMPARE(replaceFileWhole(path, next, &why), replaced);
        QCOMPARE(bytesAt(path), replaced ? next : m_old);
        QCOMPARE(why.isEmpty(), replaced);
        if (error)
            QVERIFY2(why.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(why));
        // The reason names the step in readable Russian: it goes to the system log as is.
        if (!replaced) {
            const QStringList steps = {QStringLiteral("создание"), QStringLiteral("запись"),
                                       QStringLiteral("сброс на диск"), QStringLiteral("закрытие"),
                                       QStringLiteral("замена")};
            QVERIFY2(steps.contains(why.section(QStringLiteral(": "), 0, 0)), qPrintable(why));
        }
        // Nothing half-written is left beside it.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QStringLiteral("defaults.conf")});
    }

    void replacesWhatIsAtThePath()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("mark.png"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(putBytes(elsewhere, m_old));
        QVERIFY(QFile::link(elsewhere, path));
        QVERIFY(replaceFileWhole(path, "new"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(bytesAt(path), QByteArray("new"));
        QCOMPARE(bytesAt(elsewhere), m_old); // a link is never written through

        // A file being replaced keeps its permissions.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        QVERIFY(replaceFileWhole(path, "newer"));
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(bytesAt(path), QByteArray("newer"));

        // A folder in the way is left alone.
        const QString folder = root.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QString why;
        QVERIFY(!replaceFileWhole(folder, "x", &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QUIB_TEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
