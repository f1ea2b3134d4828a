// The mark image handed to the overlay: written once to the cache folder, whatever an
// earlier run or someone else left at that path.

#include "common/testmain.h"
#include "desktop/overlaymark.h"
#include "platform/safewrite.h"
#include "platform/systemlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

// Runs overlayMarkPath() against a throwaway cache folder and checks both the path it returns and
// the bytes left on disk. initTestCase points the cache there and reads the expected bytes from
// the program's resources, and both tests depend on that. cachedCopy tries what may already stand
// at the cached path; fullDiskKeepsWhatWasThere makes the write fail and expects the older file to
// survive. Both clear the cached path first, so their order does not matter.
class TestOverlayMark : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_mark;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A QSKIP here skips the whole class. Past this point no file stands beside the program,
        // yet the full-disk test still expects that path as the fallback.
        if (QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath("splash-mark.png")).isFile())
            QSKIP("a mark beside the program is used as it stands");
        // QStandardPaths on Linux builds the cache location from this variable, so it is set
        // before either test asks for it.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        QFile resource(QStringLiteral(":/splash-mark.png"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        m_mark = resource.readAll();
        QVERIFY(!m_mark.isEmpty());
    }

    void cachedCopy_data()
    {
        QTest::addColumn<QString>("kind"); // what stands at the cached path before
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("the mark") << "mark";
        QTest::newRow("an older mark") << "older";
        QTest::newRow("FIFO nobody writes") << "fifo";
        QTest::newRow("link to a device") << "device";
        QTest::newRow("link to a big file") << "big";
    }
    void cachedCopy()
    {
        QFETCH(QString, kind);
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // Stops before anything is removed or written if the cache did not move into the temporary
        // folder; the steps below would otherwise touch the user's own cache.
        QVERIFY(dir.startsWith(m_dir.path()));
        QVERIFY(QDir().mkpath(dir));
        const QString cached = QDir(dir).filePath(QStringLiteral("splash-mark.png"));
        // Removes a link itself, not its target, so the path is free whatever the row before left.
        QFile::remove(cached);
        const QString big = m_dir.filePath(QStringLiteral("big"));
        const QByteArray bigBytes(4 * 1024 * 1024, 'b');
        QFile bigFile(big);
        QVERIFY(bigFile.open(QIODevice::WriteOnly));
        bigFile.write(bigBytes);
        bigFile.close();
        auto put = [&](const QByteArray& bytes) {
            QFile f(cached);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        // The "nothing" row matches no branch and leaves the path free. Opening the FIFO for
        // reading would block without a writer, and /dev/zero has no end, so a plain read of the
        // old content would hang on these rows.
        if (kind == "mark")
            QVERIFY(put(m_mark));
        else if (kind == "older")
            QVERIFY(put(m_mark.left(m_mark.size() / 2)));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(cached).constData(), 0600), 0);
        else if (kind == "device")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), cached));
        else if (kind == "big")
            QVERIFY(QFile::link(big, cached));

        QCOMPARE(overlayMarkPath(), cached);
        const QFileInfo info(cached);
        // isFile() follows links, so a link to the big file would pass it; isSymLink() is what
        // shows that a real file took its place.
        QVERIFY(info.isFile() && !info.isSymLink());
        QFile result(cached);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), m_mark);
        // A link is replaced, never written through.
        QVERIFY(bigFile.open(QIODevice::ReadOnly));
        QCOMPARE(bigFile.readAll(), bigBytes);
    }

    void fullDiskKeepsWhatWasThere()
    {
        const QString cached = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                   .filePath(QStringLiteral("splash-mark.png"));
        QVERIFY(QDir().mkpath(QFileInfo(cached).path()));
        QFile::remove(cached);
        const QByteArray older = m_mark.left(m_mark.size() / 2);
        {
            QFile f(cached);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(older) == older.size());
        }
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        SafeWrite::failForTests(SafeWrite::Step::write, ENOSPC);
        const QString beside =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("splash-mark.png"));
        QCOMPARE(overlayMarkPath(), beside);
        // The second call must give the same fallback, while the size check on logged allows one
        // line for both.
        QCOMPARE(overlayMarkPath(), beside);
        SafeWrite::failForTests(std::nullopt);
        SystemLog::setObserver({});
        QFile result(cached);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), older);
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(cached));
        QCOMPARE(overlayMarkPath(), cached); // and the next try, with room again, writes it
    }
};

QUIB_TEST_GUILESS_MAIN(TestOverlayMark)
#include "tst_overlaymark.moc"
