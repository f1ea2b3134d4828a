// The preference store's file: values keep their type across a restart, a file from an
// earlier writer or a hand edit is read line by line, and a store that cannot be written
// says so once.

#include "common/testmain.h"
#include "platform/preferences.h"
#include "platform/systemlog.h"
#include "platform/userdefaults.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

class TestUserDefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("QUIB/defaults.conf")); }

private Q_SLOTS:
    void cleanup() { QFile::remove(path()); }

    void valuesSurviveARestart_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("text ending in a backslash") << QJsonValue(QStringLiteral("C:\\"));
        QTest::newRow("text of backslashes") << QJsonValue(QStringLiteral("\\\\\\"));
        QTest::newRow("quotes and semicolons") << QJsonValue(QStringLiteral("\"a\";b=c, d"));
        QTest::newRow("line breaks") << QJsonValue(QStringLiteral("one\\\ntwo\r\n"));
        QTest::newRow("spaces at the ends") << QJsonValue(QStringLiteral("  x  "));
        QTest::newRow("cyrillic") << QJsonValue(QStringLiteral("день"));
        QTest::newRow("list with a backslash") << QJsonValue(QJsonArray{QStringLiteral("a\\"), QStringLiteral("b")});
        QTest::newRow("bool") << QJsonValue(false);
        QTest::newRow("number") << QJsonValue(-1.5);
    }
    void valuesSurviveARestart()
    {
        QFETCH(QJsonValue, value);
        {
            UserDefaults store(path());
            store.setValue(QStringLiteral("a"), value);
            Prefs::liteGraphics.set(1, store);
            store.setValue(QStringLiteral("z"), value);
            QVERIFY(store.flush());
        }
        UserDefaults again(path());
        QCOMPARE(again.value(QStringLiteral("a")), value);
        QCOMPARE(Prefs::liteGraphics.stored(again), std::optional<qint64>(1));
        QCOMPARE(again.value(QStringLiteral("z")), value);
    }

    void fileIsReadLineByLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("theme"); // empty: none read
        QTest::newRow("as the earlier store wrote it")
            << QByteArray("[General]\nliteGraphics=[1]\nnoticesShown=\"[[\\\"a\\\",\\\"b\\\"]]\"\ntheme=[\\\"day\\\"]\n")
            << "day";
        QTest::newRow("theme line ending in a backslash")
            << QByteArray("[General]\ntheme=[\\\"day\\\"]\\\nliteGraphics=[1]\n") << "day";
        QTest::newRow("broken line ending in a backslash")
            << QByteArray("[General]\ntheme=[\\\"day\\\\\nliteGraphics=[1]\r\n") << "";
        QTest::newRow("typed by hand") << QByteArray("[General]\r\n; mine\r\ntheme = [\"day\"]\r\nliteGraphics=[1]\r\n")
                                       << "day";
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
        file.close();
        UserDefaults store(path());
        QCOMPARE(Prefs::liteGraphics.stored(store), std::optional<qint64>(1));
        QCOMPARE(Prefs::theme.stored(store), theme.isEmpty() ? std::nullopt : std::optional(theme));
        if (text.contains("noticesShown"))
            QCOMPARE(Prefs::noticesShown.stored(store), std::optional(QStringList{"a", "b"}));
    }

    void unwritableStoreSaysSoOnce()
    {
        // A path under a plain file cannot be written, not even by root.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        const auto block = [&blocker] { return QFile(blocker).open(QIODevice::WriteOnly); };
        QVERIFY(block());
        QStringList logged;
        SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });
        UserDefaults store(blocker + QStringLiteral("/QUIB/defaults.conf"));
        Prefs::liteGraphics.set(0, store);
        QVERIFY(!store.flush());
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
        QCOMPARE(UserDefaults(blocker + QStringLiteral("/QUIB/defaults.conf")).stringList(Prefs::noticesShown.key),
                 std::optional(QStringList{"a"}));
        QVERIFY(QDir(blocker).removeRecursively());
        QVERIFY(block());
        Prefs::liteGraphics.set(1, store);
        QVERIFY(!store.flush());
        SystemLog::setObserver({});
        QCOMPARE(logged.size(), 2);
    }
};

QUIB_TEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
