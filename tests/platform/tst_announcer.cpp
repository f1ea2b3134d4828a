// What the announcer keeps of what it said, for tests to read: the last texts only, so a
// long run holds no more than that.

#include "common/testmain.h"
#include "platform/announcer.h"

#include <QTest>

class TestAnnouncer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsTheLastTexts()
    {
        Announcer& announcer = Announcer::shared();
        announcer.clear();
        const qsizetype beyond = 3;
        for (qsizetype i = 0; i < Announcer::keptTexts + beyond; ++i)
            announcer.announce(QString::number(i), nullptr);
        const QStringList& kept = announcer.announced();
        QCOMPARE(kept.size(), Announcer::keptTexts);
        QCOMPARE(kept.first(), QString::number(beyond));
        QCOMPARE(kept.last(), QString::number(Announcer::keptTexts + beyond - 1));
        announcer.clear();
        QVERIFY(announcer.announced().isEmpty());
    }
};

QUIB_TEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
