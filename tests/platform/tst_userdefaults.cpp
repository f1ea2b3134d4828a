// The preference store's file: values keep their type across a restart, a file from an
// earlier writer or a hand edit is read line by line, and a store that cannot be written
// says so once.

#include "common/testmain.h"
#include "platform/preferences.h"
#include "platform/safewrite.h"
#include "platform/systemlog.h"
#include "platform/userdefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {
// A file that cannot be opened gives the same empty result as an empty one, so compare only with
// text that is not empty.
QByteArray prefsBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folder first, since cleanup() removes it after each row. A short write counts as
// failure, and the file is closed on return, so a store opened next sees all the bytes.
bool putPrefs(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// A valid preferences file holding the dark theme, padded with comments to `size` bytes.
QByteArray darkFile(qsizetype size)
{
    // On disk this reads theme="[\"dark\"]": the value is a JSON list of one string, put in quotes
    // with its inner quotes escaped.
    QByteArray text = "[General]\ntheme=\"[\\\"dark\\\"]\"\n";
    const QByteArray comment = "; " + QByteArray(76, 'c') + '\n';
    // Adds whole comments only, so the text ends at a line break. The two lines above take 29
    // bytes and a comment 79: size 0 gives just the 29, and size 1700000 takes 21518 comments and
    // gives 1699951.
    while (text.size() + comment.size() <= size)
        text += comment;
    return text;
}
} // namespace

// The file at path() is what links one store to the next: a test writes it by hand or through one
// UserDefaults, then opens another on the same path to see what was really saved. Stores stand in
// inner scopes where their destruction, which may write once more, must come before the checks.
class TestUserDefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder QUIB is not there at first, which lets cleanup() drop everything beside the file
    // and keep m_dir itself.
    QString path() const { return m_dir.filePath(QStringLiteral("QUIB/defaults.conf")); }

private Q_SLOTS:
    // Runs after each data row, failed ones too. The observers refer to lists local to the tests,
    // so they must not outlive them, and a write failure left set would break the next row.
    // Removing the folder takes set-aside files with it, so their numbering starts afresh.
    void cleanup()
    {
        SafeWrite::failForTests(std::nullopt);
        SystemLog::setObserver({});
        QDir(QFileInfo(path()).path()).removeRecursively();
    }

    void valuesSurviveARestart_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text ending in a backslash") << QJsonValue(QStringLiteral("C:\\"));
        QTest::newRow("text of backslashes") << QJsonValue(QStringLiteral("\\\\\\"));
        QTest::newRow("quotes and semicolons") << QJsonValue(QStringLiteral("\"a\";b=c, d"));
        // Holds a backslash right before a real line break, then a carriage return and a second
        // break; none may split or join lines in the file.
        QTest::newRow("line breaks") << QJsonValue(QStringLiteral("one\\\ntwo\r\n"));
        QTest::newRow("spaces at the ends") << QJsonValue(QStringLiteral("  x  "));
        QTest::newRow("cyrillic") << QJsonValue(QStringLiteral("день"));
        QTest::newRow("list with a backslash")
            << QJsonValue(QJsonArray{QStringLiteral("a\\"), QStringLiteral("b")});
        // The comparison is between QJsonValues, so false read back as the text "false" would
        // fail.
        QTest::newRow("bool") << QJsonValue(false);
        QTest::newRow("number") << QJsonValue(-1.5);
    }
    void valuesSurviveARestart()
    {
        QFETCH(QJsonValue, value);
        {
            UserDefaults store(path());
            store.setValue(QStringLiteral("a"), value);
            // A plain value saved along with the awkward ones: if one of those spilled out of its
            // line, this key or another could be lost.
            Prefs::liteGraphics.set(1, store);
            store.setValue(QStringLiteral("z"), value);
            QVERIFY(store.flush());
        }
        // The first store is gone by now, so these values can come only from the file.
        UserDefaults again(path());
        QCOMPARE(again.value(QStringLiteral("a")), value);
        QCOMPARE(Prefs::liteGraphics.stored(again), std::optional<qint64>(1));
        QCOMPARE(again.value(QStringLiteral("z")), value);
    }

    void fileIsReadLineByLine_data()
    {
        // Each row holds liteGraphics=[1] in [General], which must be read whatever state the
        // theme line is in.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("theme"); // empty: none read
        // Here noticesShown is in quotes while theme has escaped quotes with none around them;
        // both forms must be read. The list a, b is itself the single item of the outer JSON list.
        QTest::newRow("as the earlier store wrote it")
            << QByteArray("[General]\nliteGraphics=[1]\nnoticesShown=\"[[\\\"a\\\",\\\"b\\\"]]\"\ntheme=["
                          "\\\"day\\\"]\n")
            << "day";
        // The last backslash neither spoils the value nor pulls the liteGraphics line into it.
        QTest::newRow("theme line ending in a backslash")
            << QByteArray("[General]\ntheme=[\\\"day\\\"]\\\nliteGraphics=[1]\n") << "day";
        // The value has no closing quote or bracket, so theme is not read, but the damage ends
        // with its line.
        QTest::newRow("broken line ending in a backslash")
            << QByteArray("[General]\ntheme=[\\\"day\\\\\nliteGraphics=[1]\r\n") << "";
        // Spaces around the equals sign, bare quotes, a comment and CRLF line ends are all
        // accepted.
        QTest::newRow("typed by hand")
            << QByteArray("[General]\r\n; mine\r\ntheme = [\"day\"]\r\nliteGraphics=[1]\r\n") << "day";
        QTest::newRow("other sections ignored")
            << QByteArray("[General]\nliteGraphics=[1]\n[Other]\ntheme=[\\\"day\\\"]\n") << "";
    }
    void fileIsReadLineByLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, theme);
        QVERIFY(QDir().mkpath(QFileInfo(path()).path()));
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes QFile's buffer; the store opened next could otherwise find the file
        // still empty.
        file.close();
        UserDefaults store(path());
        QCOMPARE(Prefs::liteGraphics.stored(store), std::optional<qint64>(1));
        QCOMPARE(Prefs::theme.stored(store), theme.isEmpty() ? std::nullopt : std::optional(theme));
        if (text.contains("noticesShown"))
            QCOMPARE(Prefs::noticesShown.stored(store), std::optional(QStringList{"a", "b"}));
    }

    void partlyReadFileIsKeptOnce_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("kept"); // whether the save keeps a copy of the file as it was
        // A sound beginning for each row, so that only the line added after it decides whether a
        // copy is kept.
        const QByteArray good = "[General]\nliteGraphics=[1]\n";
        QTest::newRow("theme typed without JSON") << good + "theme=day\n" << true;
        QTest::newRow("damaged value") << good + "theme=\"[\\\"da\n" << true;
        QTest::newRow("junk line") << good + "\x01\x02junk\n" << true;
        // The line has a value but an empty key, so it cannot be written back under any name.
        QTest::newRow("key lost") << good + "=[2]\n" << true;
        // Read with replacement characters, the value would be written back changed.
        QTest::newRow("value not UTF-8") << good + "theme=[\"d\xff\xfey\"]\n" << true;
        // The bytes C0 AF are a two-byte form of "/", which UTF-8 forbids.
        QTest::newRow("overlong UTF-8 in a value") << good + "theme=[\"\xc0\xaf\"]\n" << true;
        // Comments and blank lines hold no value, so they do not make the file partly read.
        QTest::newRow("all read") << good + "; a note\n\ntheme=[\"day\"]\n" << false;
    }
    void partlyReadFileIsKeptOnce()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, kept);
        QVERIFY(putPrefs(path(), text));
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        const QString aside = path() + QStringLiteral(".unreadable");
        // The first run meets the damaged file, the second the good one the first run saved. So at
        // the check below the copy is absent in run 0 and, for a kept row, present in run 1.
        for (int run = 0; run < 2; ++run) {
            UserDefaults store(path());
            // The good lines are read as before.
            QCOMPARE(Prefs::liteGraphics.stored(store), std::optional<qint64>(1));
            // Nothing is copied while nothing is saved.
            QCOMPARE(QFileInfo::exists(aside), run > 0 && kept);
            Prefs::noticesShown.set(QStringList{QString::number(run)}, store);
            QVERIFY(store.flush());
            // A second save by the same store must not make another copy.
            Prefs::noticesShown.set(QStringList{QStringLiteral("again")}, store);
            QVERIFY(store.flush());
        }
        // One copy, of the file as it was, told once; the saved file holds the good values.
        QCOMPARE(QFileInfo::exists(aside), kept);
        if (kept)
            QCOMPARE(prefsBytes(aside), text);
        // Hidden files are counted too, so a temporary file left by a save would show up.
        QCOMPARE(QDir(QFileInfo(path()).path()).entryList(QDir::Files | QDir::Hidden).size(), kept ? 2 : 1);
        QCOMPARE(logged.size(), kept ? 1 : 0);
        if (kept) {
            QVERIFY(logged.first().contains(path()));
            QVERIFY(logged.first().contains(aside));
        }
        UserDefaults after(path());
        QCOMPARE(Prefs::liteGraphics.stored(after), std::optional<qint64>(1));
        QCOMPARE(Prefs::noticesShown.stored(after), std::optional(QStringList{"again"}));
    }

    void partlyReadFileThatCannotBeKeptIsNotWrittenOver()
    {
        const QByteArray text = "[General]\nliteGraphics=[1]\ntheme=day\n";
        QVERIFY(putPrefs(path(), text));
        // Takes all the names a copy could get: .unreadable for 1, then .unreadable-2 up to
        // .unreadable-20.
        for (int n = 1; n <= 20; ++n)
            QVERIFY(putPrefs(path() + ".unreadable" + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()),
                             "older"));
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        {
            UserDefaults store(path());
            QCOMPARE(Prefs::liteGraphics.stored(store), std::optional<qint64>(1));
            Prefs::liteGraphics.set(0, store);
            // With no name free for the copy, the save is refused, while the new value still holds
            // in memory.
            QVERIFY(!store.flush());
            QCOMPARE(Prefs::liteGraphics.stored(store), std::optional<qint64>(0));
        }
        // Checked after the store is gone, so its destruction has not written over the file
        // either.
        QCOMPARE(prefsBytes(path()), text);
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(path()));
    }

    void unwritableStoreSaysSoOnce()
    {
        // A path under a plain file cannot be written, not even by root.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        // Opening for writing creates the empty file, and the temporary QFile closes it at once.
        const auto block = [&blocker] { return QFile(blocker).open(QIODevice::WriteOnly); };
        QVERIFY(block());
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        UserDefaults store(blocker + QStringLiteral("/QUIB/defaults.conf"));
        Prefs::liteGraphics.set(0, store);
        QVERIFY(!store.flush());
        // A further change queues another write, so failures come from both flush() calls and from
        // the event loop, yet one line is logged.
        Prefs::noticesShown.set(QStringList{"a"}, store);
        QCoreApplication::processEvents(); // the queued write fails again
        QVERIFY(!store.flush());
        // The run goes on with what it was told.
        QCOMPARE(Prefs::liteGraphics.stored(store), std::optional<qint64>(0));
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(QStringLiteral("уведомления")));
        QVERIFY(logged.first().contains(blocker));

        // Once the disk takes writes again, what was kept goes out; a later failure is told anew.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(store.flush());
        // Reads through a new store, since the old one would answer from memory.
        QCOMPARE(
            UserDefaults(blocker + QStringLiteral("/QUIB/defaults.conf")).stringList(Prefs::noticesShown.key),
            std::optional(QStringList{"a"}));
        // The save has made blocker a folder, which must go before a plain file can take its name
        // again.
        QVERIFY(QDir(blocker).removeRecursively());
        QVERIFY(block());
        // Gives the store something new to save; the successful flush above is what lets this
        // failure be logged again.
        Prefs::liteGraphics.set(1, store);
        QVERIFY(!store.flush());
        SystemLog::setObserver({});
        QCOMPARE(logged.size(), 2);
    }

    void failedWriteKeepsTheFile_data()
    {
        QTest::addColumn<int>("step"); // the step of the replacement that fails
        QTest::addColumn<int>("error");
        QTest::newRow("disk full while writing") << int(SafeWrite::Step::write) << ENOSPC;
        QTest::newRow("device fails to sync") << int(SafeWrite::Step::sync) << EIO;
    }
    void failedWriteKeepsTheFile()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        // Size 0 gives the two lines without padding.
        const QByteArray before = darkFile(0);
        QVERIFY(putPrefs(path(), before));
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        // Stays set until cleanup(), so it hits both the flush and the write made when the store
        // is destroyed.
        SafeWrite::failForTests(SafeWrite::Step(step), error);
        {
            UserDefaults store(path());
            QCOMPARE(store.string(QStringLiteral("theme")), std::optional(QStringLiteral("dark")));
            Prefs::liteGraphics.set(1, store);
            QVERIFY(!store.flush());
            QCOMPARE(prefsBytes(path()), before);
            // Leaves a fresh change unsaved for the destructor to try.
            Prefs::noticesShown.set(QStringList{"a"}, store);
        } // the store's last write fails as well
        QCOMPARE(prefsBytes(path()), before);
        // The half-made replacement must be gone too, hidden or not.
        QCOMPARE(QDir(QFileInfo(path()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"defaults.conf"});
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(path()));
    }

    void refusedFileIsSetAside_data()
    {
        QTest::addColumn<QString>("kind");  // what stands at the path
        QTest::addColumn<int>("taken");     // earlier files already set aside
        QTest::addColumn<QString>("aside"); // where it goes; empty: it stays, never written over
        QTest::newRow("1.7 MB of valid preferences") << "big" << 0 << "defaults.conf.unreadable";
        QTest::newRow("a FIFO") << "fifo" << 0 << "defaults.conf.unreadable";
        QTest::newRow("a folder") << "folder" << 0 << "defaults.conf.unreadable";
        // With .unreadable taken, the numbering goes on at 2; there is no -1.
        QTest::newRow("an earlier one set aside") << "big" << 1 << "defaults.conf.unreadable-2";
        // All twenty names are in use, so the file stays where it is and the save fails.
        QTest::newRow("every name taken") << "big" << 20 << "";
    }
    void refusedFileIsSetAside()
    {
        QFETCH(QString, kind);
        QFETCH(int, taken);
        QFETCH(QString, aside);
        const QString folder = QFileInfo(path()).path();
        QVERIFY(QDir().mkpath(folder));
        const QByteArray big = darkFile(1700 * 1000);
        if (kind == "big")
            QVERIFY(putPrefs(path(), big));
        // Opening a FIFO to read normally waits for a writer, and there is none here: a store that
        // did so would hang the test.
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path()));
        for (int n = 1; n <= taken; ++n)
            QVERIFY(putPrefs(path() + ".unreadable" + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()),
                             "older"));
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        {
            UserDefaults store(path());
            // The big file does hold a valid theme, yet nothing is taken from a refused file.
            QVERIFY(!store.contains(QStringLiteral("theme")));
            store.set(QStringLiteral("theme"), "light");
            // The save succeeds only when the refused file could be moved out of the way.
            QCOMPARE(store.flush(), !aside.isEmpty());
        }
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(path()));
        const QString kept = aside.isEmpty() ? path() : QDir(folder).filePath(aside);
        QVERIFY(logged.first().contains(kept));
        const QFileInfo keptInfo(kept);
        // A folder must arrive at the new name still a folder, and the other kinds must not turn
        // into one.
        QCOMPARE(keptInfo.isDir(), kind == "folder");
        if (kind == "big")
            QCOMPARE(prefsBytes(kept), big);
        // Something that exists but is neither file nor folder: the FIFO itself was moved, not its
        // content copied.
        if (kind == "fifo")
            QVERIFY(keptInfo.exists() && !keptInfo.isFile() && !keptInfo.isDir());
        // Files set aside earlier keep their content, whether or not a free name was found.
        for (int n = 1; n <= taken; ++n)
            QCOMPARE(prefsBytes(path() + ".unreadable" + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())),
                     QByteArray("older"));
        // The next save started a new file.
        if (!aside.isEmpty())
            QCOMPARE(UserDefaults(path()).string(QStringLiteral("theme")),
                     std::optional(QStringLiteral("light")));
    }
};

QUIB_TEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
