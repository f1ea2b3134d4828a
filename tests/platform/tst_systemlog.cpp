/*
 * Checks that a program's own name is cut from the front of a line before syslog gets it. The
 * table calls SystemLog::logged() with a chosen name and compares the returned text. The last test
 * goes through SystemLog::write() under the running program's real name and collects what comes
 * out with an observer, which has to be removed before the list it fills is gone.
 */
#include "common/testmain.h"
#include "platform/systemlog.h"

#include <QScopeGuard>
#include <QTest>

#include <cerrno>

class TestSystemLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // syslog names the program before every line: a line that names it too must not read
    // "QUIB: QUIB: …".
    void programNamedOnce_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("logged");
        // The six characters "QUIB: " go: name, colon and space together.
        QTest::newRow("client") << "QUIB: ошибка ядра: сбой"
                                << "QUIB"
                                << "ошибка ядра: сбой";
        QTest::newRow("overlay") << "quib-overlay: на 127.0.0.1:8777 слушает не служба QUIB"
                                 << "quib-overlay"
                                 << "на 127.0.0.1:8777 слушает не служба QUIB";
        // Only the given ident is cut, so under tests_platform the leading QUIB is part of the
        // message.
        QTest::newRow("another program's name stays") << "QUIB: сбой"
                                                      << "tests_platform"
                                                      << "QUIB: сбой";
        QTest::newRow("name inside the line stays") << "ошибка: QUIB: сбой"
                                                    << "QUIB"
                                                    << "ошибка: QUIB: сбой";
        // Cutting here would leave an empty line, so the text is kept whole.
        QTest::newRow("name alone stays") << "QUIB: "
                                          << "QUIB"
                                          << "QUIB: ";
        QTest::newRow("no name") << "сбой"
                                 << ""
                                 << "сбой";
    }
    void programNamedOnce()
    {
        QFETCH(QString, line);
        QFETCH(QString, ident);
        QFETCH(QString, logged);
        QCOMPARE(SystemLog::logged(line, ident), logged);
    }

    // What write() hands on names this program once.
    void writeNamesProgramOnce()
    {
        // Taken from the running process, so the test holds whatever the binary is called.
        const QString program = QString::fromLocal8Bit(program_invocation_short_name);
        QStringList lines;
        SystemLog::setObserver([&lines](const QString& line) { lines.append(line); });
        // The observer holds a reference to lines. The guard is declared after the list and so
        // runs before it is destroyed, also when a failed QCOMPARE returns early.
        const auto stop = qScopeGuard([] { SystemLog::setObserver({}); });
        SystemLog::write(program + QStringLiteral(": знак не записан\n(нет места)"));
        // One call gives one entry: the prefix is gone and the line break has become a space.
        QCOMPARE(lines, QStringList{QStringLiteral("знак не записан (нет места)")});
    }
};

QUIB_TEST_APPLESS_MAIN(TestSystemLog)
#include "tst_systemlog.moc"
