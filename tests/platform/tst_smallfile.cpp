// The reader of files from outside: whatever stands at the path, it never waits and never
// reads past its cap; text for an editor is UTF-8 with lines it can lay out.

#include "common/testmain.h"
#include "platform/smallfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Puts one kind of thing at a path and checks that readSmallFile() gives back its bytes or
// nothing, then checks which byte strings editorText() takes as text. Both tests run from tables
// and fill their files through write(), in one temporary folder that lasts across the rows. The
// text test sends the same bytes through memory and through a file and demands the same result.
class TestSmallFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Gives an empty string when opening or writing fails. Opening truncates, so a row's file
    // keeps nothing from a longer one before it.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return f.fileName();
    }

private Q_SLOTS:
    void whatStandsAtThePath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes"); // the regular file's content
        QTest::addColumn<bool>("read");
        QTest::newRow("small file") << "file" << QByteArray("token\n") << true;
        QTest::newRow("empty file") << "file" << QByteArray() << true;
        QTest::newRow("exactly the cap") << "file" << QByteArray(64, 'a') << true;
        // One byte over the cap of 64 refuses the whole file; it is not cut to fit.
        QTest::newRow("a byte over the cap") << "file" << QByteArray(65, 'a') << false;
        QTest::newRow("link to a small file") << "link" << QByteArray("token") << true;
        QTest::newRow("link to a big file") << "link" << QByteArray(4 * 1024 * 1024, 'a') << false;
        // /dev/zero reports size 0 but never ends, so trusting the reported size would not stop
        // the read.
        QTest::newRow("link to a device") << "device" << QByteArray() << false;
        // A plain blocking open for reading would wait here until a writer came.
        QTest::newRow("FIFO nobody writes") << "fifo" << QByteArray() << false;
        QTest::newRow("socket") << "socket" << QByteArray() << false;
        QTest::newRow("folder") << "folder" << QByteArray() << false;
        QTest::newRow("missing") << "missing" << QByteArray() << false;
        QTest::newRow("empty path") << "" << QByteArray() << false;
    }
    void whatStandsAtThePath()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        const QString at = path(QStringLiteral("at"));
        // Removes the link, FIFO or socket of the row before, not a link's target; left in place,
        // it would make creating the next one fail.
        QFile::remove(at);
        const QString target = write(QStringLiteral("target"), bytes);
        QVERIFY(!target.isEmpty());
        // The "missing" row matches no branch and asks for the path just removed.
        QString asked = at;
        if (kind == "file")
            asked = target;
        else if (kind == "link")
            QVERIFY(QFile::link(target, at));
        else if (kind == "device")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        else if (kind == "folder")
            asked = m_dir.path();
        else if (kind.isEmpty())
            asked = QString();
        int listener = -1;
        if (kind == "socket") {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(at);
            // Strictly less, so the zeroed address keeps its terminator.
            QVERIFY(name.size() < qsizetype(sizeof addr.sun_path));
            memcpy(addr.sun_path, name.constData(), size_t(name.size()));
            QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            QCOMPARE(::listen(listener, 1), 0);
        }

        const std::optional<QByteArray> got = readSmallFile(asked, 64);
        // Closed before the checks, since a failing one returns at once.
        if (listener >= 0)
            ::close(listener);
        QCOMPARE(got.has_value(), read);
        if (read)
            QCOMPARE(*got, bytes);
    }

    void editorText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("lines") << QByteArray("a 1.2.3\nb 5.6.7\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
        // Eight characters in 16 bytes: the line limit of 8 counts characters.
        QTest::newRow("Cyrillic counts characters") << QByteArray("ж").repeated(8) << true;
        // Each line has 8 characters; the newline between them is not counted.
        QTest::newRow("longest line allowed") << QByteArray("12345678\n12345678") << true;
        QTest::newRow("first line too long") << QByteArray("123456789\nab") << false;
        QTest::newRow("last line too long") << QByteArray("ab\n123456789") << false;
        // Only a newline ends a line: the pieces would fit, but together they make one line of 11
        // characters.
        QTest::newRow("carriage returns only") << QByteArray("1234\r5678\r9") << false;
        QTest::newRow("not UTF-8") << QByteArray("ab\xff\xfe") << false;
        // 0xd0 opens a two-byte sequence whose second byte is missing.
        QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xd0") << false;
    }
    void editorText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        // The leading :: is needed because this test method has the same name and hides the free
        // function.
        const std::optional<QString> text = ::editorText(bytes, 8);
        QCOMPARE(text.has_value(), taken);
        if (taken)
            QCOMPARE(*text, QString::fromUtf8(bytes));
        // Through a file, the same.
        const QString file = write(QStringLiteral("text"), bytes);
        // The longest row has 17 bytes, well under the cap of 64, so only the text rules can
        // refuse it here.
        QCOMPARE(readSmallText(file, 64, 8), text);
    }
};

QUIB_TEST_GUILESS_MAIN(TestSmallFile)
#include "tst_smallfile.moc"
