// Which date texts each reader of service dates accepts, and the instant it reads.

#include "common/testmain.h"
#include "core/internetdate.h"
#include "core/status.h"
#include "home/quotaline.h"
#include "notices/notice.h"
#include "settings/devicesview.h"
#include "support/supportrecords.h"

#include <QTest>

// Runs one table of date texts through five readers of service dates and checks which of them
// accept each text. Qt Test calls readers() once for every row that readers_data() adds, and the
// columns carry the text, one expected verdict for each reader and the expected instant. Two
// readers hand back a date-time, so their instant is compared too; the other three are judged by
// whether they give a result at all. The readers differ on purpose in the table: a text one
// accepts may be refused by another.
class TestInternetDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers_data();
    void readers();
};

void TestInternetDate::readers_data()
{
    // Accepted by: the model (status, account expiry), the devices list, the quota line,
    // support chat times, notices. `utc` is the instant read, empty when none accepts.
    QTest::addColumn<QString>("text");
    // Values streamed into a row are matched to columns by position. The five verdicts share one
    // type, so two swapped values would still compile and test the wrong reader.
    QTest::addColumn<bool>("model");
    QTest::addColumn<bool>("devices");
    QTest::addColumn<bool>("quota");
    QTest::addColumn<bool>("support");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("utc");

    // Stands in the utc column of rows that no reader accepts. readers() compares utc when a
    // reader returned a value, so on these rows it goes unused.
    const QString none;
    QTest::newRow("utc") << "2024-05-01T10:00:00Z" << true << true << true << true << true
                         << "2024-05-01T10:00:00.000Z";
    QTest::newRow("plus offset") << "2024-05-01T10:00:00+03:00" << true << true << true << true << true
                                 << "2024-05-01T07:00:00.000Z";
    // A minus offset is added to reach UTC: 10:00 plus 5:30 is 15:30.
    QTest::newRow("minus offset") << "2024-05-01T10:00:00-05:30" << true << true << true << true << true
                                  << "2024-05-01T15:30:00.000Z";
    QTest::newRow("zero offset") << "2024-05-01T10:00:00-00:00" << true << true << true << true << true
                                 << "2024-05-01T10:00:00.000Z";
    QTest::newRow("offset without colon")
        << "2024-05-01T10:00:00+0300" << false << true << false << true << true << "2024-05-01T07:00:00.000Z";
    // Of the two readers whose instant is checked, noticeTime alone accepts a fraction, so it
    // alone is held to the .500 here.
    QTest::newRow("fraction") << "2024-05-01T10:00:00.5Z" << false << false << true << false << true
                              << "2024-05-01T10:00:00.500Z";
    QTest::newRow("long fraction, offset") << "2024-05-01T10:00:00.123456+03:00" << false << false << true
                                           << false << true << "2024-05-01T07:00:00.123Z";
    QTest::newRow("fraction, offset without colon") << "2024-05-01T10:00:00.5+0300" << false << false << false
                                                    << false << true << "2024-05-01T07:00:00.500Z";
    // The fraction is rounded to milliseconds, not cut: .9999 becomes 1000 ms and carries into the
    // next second. Cutting would give 10:00:00.999.
    QTest::newRow("fraction rounding up") << "2024-05-01T10:00:00.9999Z" << false << false << true << false
                                          << true << "2024-05-01T10:00:01.000Z";
    QTest::newRow("empty fraction") << "2024-05-01T10:00:00.Z" << false << false << false << false << false
                                    << none;
    QTest::newRow("no zone") << "2024-05-01T10:00:00" << false << false << false << false << false << none;
    QTest::newRow("date only") << "2024-05-01" << false << false << false << false << false << none;
    QTest::newRow("space for T") << "2024-05-01 10:00:00Z" << false << false << false << false << false
                                 << none;
    QTest::newRow("lower case") << "2024-05-01t10:00:00z" << false << false << false << false << false
                                << none;
    QTest::newRow("no seconds") << "2024-05-01T10:00Z" << false << false << false << false << false << none;
    QTest::newRow("hour offset") << "2024-05-01T10:00:00+03" << false << false << false << false << false
                                 << none;
    QTest::newRow("month 13") << "2024-13-01T10:00:00Z" << false << false << false << false << false << none;
    // Each field is in its own range here; the day fails only against the length of the month.
    QTest::newRow("february 30") << "2024-02-30T10:00:00Z" << false << false << false << false << false
                                 << none;
    QTest::newRow("second 60") << "2024-05-01T10:00:60Z" << false << false << false << false << false << none;
    // Hour 24 reads as midnight at the start of the next day, except in the devices list, which
    // refuses it.
    QTest::newRow("hour 24") << "2024-05-01T24:00:00Z" << true << false << true << true << true
                             << "2024-05-02T00:00:00.000Z";
    QTest::newRow("offset hour 24") << "2024-05-01T10:00:00+24:00" << false << false << false << false
                                    << false << none;
    QTest::newRow("offset minute 60")
        << "2024-05-01T10:00:00+03:60" << false << false << false << false << false << none;
    QTest::newRow("leading space") << " 2024-05-01T10:00:00Z" << false << false << false << false << false
                                   << none;
    // A line end after the zone is no date for anyone.
    QTest::newRow("trailing newline") << "2024-05-01T10:00:00Z\n"
                                      << false << false << false << false << false << none;
    QTest::newRow("fraction, trailing newline") << "2024-05-01T10:00:00.5Z\n"
                                                << false << false << false << false << false << none;
    // These are digits to Unicode, so a check by character class instead of 0 to 9 would let the
    // year through.
    QTest::newRow("arabic-indic digits")
        << QString::fromUtf8("٢٠٢٤-05-01T10:00:00Z") << false << false << false << false << false << none;
    QTest::newRow("empty") << "" << false << false << false << false << false << none;
}

void TestInternetDate::readers()
{
    QFETCH(QString, text);
    QFETCH(bool, model);
    QFETCH(bool, devices);
    QFETCH(bool, quota);
    QFETCH(bool, support);
    QFETCH(bool, notice);
    QFETCH(QString, utc);

    QCOMPARE(parseInternetDateTime(text).has_value(), model);
    QCOMPARE(!DeviceTexts::seen(text).isEmpty(), devices);
    // The quota line takes a whole quota record, so the text travels in resetsAt and the other
    // fields keep their defaults.
    SpecialQuota q;
    q.resetsAt = text;
    QCOMPARE(!QuotaLine::date(q, false).isEmpty(), quota);
    QCOMPARE(SupportRules::timeLine(text).has_value(), support);
    QCOMPARE(noticeTime(text).has_value(), notice);

    // A refusal is skipped, as the verdicts above have already covered it. Converting to UTC lets
    // rows with different offsets share one form, and ISODateWithMs writes three decimals even for
    // a whole second, hence the .000 in the table.
    for (const auto& read : {parseInternetDateTime(text), noticeTime(text)})
        if (read)
            QCOMPARE(read->toUTC().toString(Qt::ISODateWithMs), utc);
}

QUIB_TEST_GUILESS_MAIN(TestInternetDate)
#include "tst_internetdate.moc"
