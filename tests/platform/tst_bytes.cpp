/*
 * Checks how bytes() words a count in Russian and in English: a table of rows feeds one function
 * that calls it with both values of its flag. The rows sit mostly at the edges between units.
 */
#include "common/testmain.h"
#include "platform/bytes.h"

#include <QTest>

class TestBytes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        const qint64 tb = qint64(1) << 40;
        QTest::newRow("zero") << qint64(0) << "0 Б"
                              << "0 B";
        QTest::newRow("negative") << qint64(-5) << "0 Б"
                                  << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 Б"
                              << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1,0 КБ"
                              << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1,5 КБ"
                              << "1.5 KB";
        QTest::newRow("102400") << qint64(102400) << "100 КБ"
                                << "100 KB";
        // 1048575 / 1024 is 1023.999, which is shown rounded as 1024: rounding up does not move
        // the count on to 1.0 MB.
        QTest::newRow("1048575 stays in KB") << qint64(1048575) << "1024 КБ"
                                             << "1024 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1,0 МБ"
                                 << "1.0 MB";
        QTest::newRow("1024 TB stays in TB") << 1024 * tb << "1024 ТБ"
                                             << "1024 TB";
    }
    void format()
    {
        QFETCH(qint64, count);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        // The rows are typed with plain spaces for reading; the real text joins number and unit
        // with a no-break space.
        const QChar nbsp(0x00A0);
        QCOMPARE(bytes(count, false), russian.replace(u' ', nbsp));
        QCOMPARE(bytes(count, true), english.replace(u' ', nbsp));
    }
};

QUIB_TEST_GUILESS_MAIN(TestBytes)
#include "tst_bytes.moc"
