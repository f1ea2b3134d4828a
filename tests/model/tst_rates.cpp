/*
 * Feeds a model invented status polls and checks the transfer rates it works out from their byte
 * counters. sample() moves the fixture's clock and then hands the model one connected status, so
 * every test is a sequence in which each poll is measured against the one before. The first poll
 * only sets a base, the second gives a plain average, and later ones are blended into the rate.
 * When a counter falls or is missing, the base moves but the rates and the history stay.
 */
#include "common/testmain.h"
#include "testmodel.h"

#include <QTest>

class TestRates : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fixture;
    // Declared after the fixture so that it is destroyed first: the model takes its time from the
    // fixture's clock.
    std::unique_ptr<TestModel> m_model;

    // One connected poll: counters and time since the previous one.
    void sample(qint64 afterMs, std::optional<quint64> down, std::optional<quint64> up = 0)
    {
        // The clock moves before the poll, so afterMs is the interval the model sees. A negative
        // value sets it back.
        m_fixture->clock.advance(afterMs);
        Status s;
        s.state = QStringLiteral("connected");
        s.down = down;
        s.up = up;
        m_model->updateRates(s);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<ModelFixture>();
        m_model = m_fixture->make();
    }
    void cleanup()
    {
        // The model goes before the fixture whose clock it reads.
        m_model.reset();
        m_fixture.reset();
    }

    void firstSampleOnlyRecords()
    {
        sample(0, 5000, 700);
        QCOMPARE(m_model->downRate(), 0.0);
        QCOMPARE(m_model->upRate(), 0.0);
        QVERIFY(m_model->downHistory().isEmpty());
        QVERIFY(m_model->lastBytes().has_value());
        QCOMPARE(m_model->lastBytes()->down, 5000u);
        QCOMPARE(m_model->lastBytes()->up, 700u);
        QCOMPARE(m_model->lastBytes()->at, m_fixture->clock.at);
    }

    // The second sample of a connection gives the plain average over the interval.
    void firstRate_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<double>("rate");
        QTest::newRow("2000 bytes over 2 s") << qint64(2000) << quint64(2000) << 1000.0;
        // Intervals have a floor of half a second: 1000 bytes over 0.1 s give 1000 / 0.5 = 2000,
        // not 10000. The floor also covers the next two rows, where the interval is zero or
        // negative.
        QTest::newRow("0.1 s counts as 0.5 s") << qint64(100) << quint64(1000) << 2000.0;
        QTest::newRow("same moment") << qint64(0) << quint64(1000) << 2000.0;
        QTest::newRow("clock went back") << qint64(-3000) << quint64(1000) << 2000.0;
        // A rate of zero is still a measurement and goes into the history.
        QTest::newRow("nothing moved") << qint64(1000) << quint64(0) << 0.0;
    }
    void firstRate()
    {
        QFETCH(qint64, ms);
        QFETCH(quint64, bytes);
        QFETCH(double, rate);
        sample(0, 1000, 1000);
        // Upload gets half the bytes of download, so rates swapped between the two would show.
        sample(ms, 1000 + bytes, 1000 + bytes / 2);
        QCOMPARE(m_model->downRate(), rate);
        QCOMPARE(m_model->upRate(), rate / 2);
        QCOMPARE(m_model->downHistory(), QList<double>{rate});
    }

    void laterRatesBlend()
    {
        sample(0, 1000);
        sample(2000, 3000);
        QCOMPARE(m_model->downRate(), 1000.0);
        sample(2000, 5000); // the same average keeps the rate
        QCOMPARE(m_model->downRate(), 1000.0);
        sample(2000, 9000); // 2000 B/s now: 55 % of the old rate, 45 % of the new
        QCOMPARE(m_model->downRate(), 0.55 * 1000 + 0.45 * 2000);
        // The history holds the blended rate, 550 + 900 = 1450, and not the 2000 measured in that
        // interval.
        QCOMPARE(m_model->downHistory(), (QList<double>{1000, 1000, 1450}));
    }

    // Either counter going backwards (the service restarted) only sets a new base.
    void fallingCounterSetsNewBase_data()
    {
        QTest::addColumn<quint64>("down");
        QTest::addColumn<quint64>("up");
        QTest::newRow("download falls") << quint64(500) << quint64(5000);
        // The other counter rises from 3000 to 5000 in both rows, yet the interval is dropped for
        // both directions: the history gains no entry.
        QTest::newRow("upload falls") << quint64(5000) << quint64(500);
    }
    void fallingCounterSetsNewBase()
    {
        QFETCH(quint64, down);
        QFETCH(quint64, up);
        sample(0, 1000, 1000);
        sample(2000, 3000, 3000);
        sample(2000, down, up);
        QCOMPARE(m_model->downRate(), 1000.0);
        QCOMPARE(m_model->upRate(), 1000.0);
        QCOMPARE(m_model->downHistory(), QList<double>{1000});
        QCOMPARE(m_model->lastBytes()->down, down);
        QCOMPARE(m_model->lastBytes()->up, up);
        sample(2000, down + 4000, up + 4000); // measured from the new base: 2000 B/s
        QCOMPARE(m_model->downRate(), 0.55 * 1000 + 0.45 * 2000);
        QCOMPARE(m_model->upRate(), 0.55 * 1000 + 0.45 * 2000);
    }

    void missingCountersCountAsZero()
    {
        sample(0, 1000, 1000);
        sample(2000, 3000, 3000);
        // Read as zero, both counters are below 3000, so this counts as a fall and the new base is
        // 0.
        sample(2000, std::nullopt, std::nullopt);
        QCOMPARE(m_model->downRate(), 1000.0);
        QCOMPARE(m_model->upRate(), 1000.0);
        QCOMPARE(m_model->downHistory().size(), 1);
        QCOMPARE(m_model->lastBytes()->down, 0u);
        QCOMPARE(m_model->lastBytes()->up, 0u);
    }

    void historyKeepsLast40()
    {
        QList<double> rates;
        quint64 down = 0;
        sample(0, down);
        for (int i = 1; i <= 41; ++i) {
            // The bytes grow by another 1000 each second, so the rates keep rising (1000, 1450,
            // ...) and no two entries are equal. Dropping the wrong one would show.
            down += quint64(i) * 1000;
            sample(1000, down);
            rates << m_model->downRate();
        }
        QCOMPARE(m_model->downHistory().size(), 40);
        // 41 rates were measured, so the oldest has been pushed out.
        QCOMPARE(m_model->downHistory(), rates.mid(1));
    }

    void resetStartsOver()
    {
        sample(0, 1000);
        sample(2000, 3000);
        m_model->resetRates();
        QCOMPARE(m_model->downRate(), 0.0);
        QCOMPARE(m_model->upRate(), 0.0);
        QVERIFY(m_model->downHistory().isEmpty());
        QVERIFY(!m_model->lastBytes().has_value());
        // The base is gone too, so this poll counts as a first one and gives no rate.
        sample(2000, 9000);
        QCOMPARE(m_model->downRate(), 0.0);
        sample(1000, 10000); // a plain average again, as the history is empty
        // Blended with the zero left by the reset it would be 450.
        QCOMPARE(m_model->downRate(), 1000.0);
    }
};

QUIB_TEST_GUILESS_MAIN(TestRates)
#include "tst_rates.moc"
