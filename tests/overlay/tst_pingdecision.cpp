/*
 * Checks which status answers make the overlay show a ping, and with what text and colour. Qt Test
 * runs the check once per table row: it parses the row's JSON and hands the object to decidePing.
 * The rows pin the bounds where the colour changes, and which missing or wrongly typed members
 * hide the ping or merely count as zero.
 */
#include "common/testmain.h"
#include "overlay/pingdecision.h"

#include <QJsonDocument>
#include <QTest>

using overlay::decidePing;

class TestPingDecision : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decides_data();
    void decides();
    void noReplyHides();
};

namespace {

// A status answer with a running game and the given members of `game` after `running`.
QByteArray withGame(const QByteArray& gameMembers, const QByteArray& top = R"("connected":true)")
{
    // A comma follows `running`, so gameMembers must not be empty. With "samples":3 and the
    // default top this gives {"connected":true,"game":{"running":["cs2"],"samples":3}}.
    return "{" + top + R"(,"game":{"running":["cs2"],)" + gameMembers + "}}";
}

} // namespace

void TestPingDecision::decides_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    // The quality colours as red, green, blue.
    const QColor good = QColor::fromRgbF(0.26f, 0.87f, 0.46f);
    // decides() compares colours exactly, so these have to be the very values decidePing builds,
    // not ones that merely look alike.
    const QColor middle = QColor::fromRgbF(1.0f, 0.66f, 0.25f);
    const QColor bad = QColor::fromRgbF(1.0f, 0.35f, 0.35f);
    // Just under both bounds: 69 ms with a jitter of 9 is good, while 70 ms or a jitter of 10
    // alone already gives the middle colour.
    QTest::newRow("69/9 good") << withGame(R"("samples":5,"rttMs":69,"jitterMs":9,"lost":0)") << true
                               << "69 мс" << good;
    QTest::newRow("rtt 70 middle") << withGame(R"("samples":5,"rttMs":70,"jitterMs":0)") << true << "70 мс"
                                   << middle;
    QTest::newRow("jitter 10 middle")
        << withGame(R"("samples":5,"rttMs":20,"jitterMs":10)") << true << "20 мс" << middle;
    QTest::newRow("119/29 middle") << withGame(R"("samples":5,"rttMs":119,"jitterMs":29)") << true << "119 мс"
                                   << middle;
    // The upper bounds: 119/29 is still middle, and either 120 ms or a jitter of 30 is enough for
    // bad.
    QTest::newRow("rtt 120 bad") << withGame(R"("samples":5,"rttMs":120,"jitterMs":0)") << true << "120 мс"
                                 << bad;
    QTest::newRow("jitter 30 bad") << withGame(R"("samples":5,"rttMs":10,"jitterMs":30)") << true << "10 мс"
                                   << bad;
    QTest::newRow("lost 1 bad") << withGame(R"("samples":5,"rttMs":5,"jitterMs":1,"lost":1)") << true
                                << "5 мс" << bad;
    QTest::newRow("lost negative no loss")
        << withGame(R"("samples":5,"rttMs":5,"lost":-1)") << true << "5 мс" << good;
    QTest::newRow("lost text no loss")
        << withGame(R"("samples":5,"rttMs":5,"lost":"3")") << true << "5 мс" << good;
    // Like -1 and the text "3", 0.5 is not taken as a loss, nor rounded up to one.
    QTest::newRow("lost fraction no loss")
        << withGame(R"("samples":5,"rttMs":5,"lost":0.5)") << true << "5 мс" << good;
    // The sample is what shows the ping; a missing rttMs then reads as 0 and does not hide it.
    QTest::newRow("rtt missing 0") << withGame(R"("samples":1,"jitterMs":3)") << true << "0 мс" << good;
    QTest::newRow("rtt missing, jitter 12")
        << withGame(R"("samples":1,"jitterMs":12)") << true << "0 мс" << middle;
    QTest::newRow("rtt fraction 0") << withGame(R"("samples":1,"rttMs":45.5)") << true << "0 мс" << good;
    // 150.0 is a whole number and counts as 150, past the bound of 120, whereas 45.5 falls back to
    // 0.
    QTest::newRow("rtt whole double") << withGame(R"("samples":1,"rttMs":150.0)") << true << "150 мс" << bad;
    QTest::newRow("rtt huge not integer")
        << withGame(R"("samples":1,"rttMs":1e300)") << true << "0 мс" << good;
    QTest::newRow("other fields ignored")
        << withGame(R"("samples":2,"rttMs":31,"extra":[1])", R"("connected":true,"state":"degraded")") << true
        << "31 мс" << good;

    // From here on the ping is hidden. The empty text and colour only fill the columns: decides()
    // does not compare them.
    QTest::newRow("samples 0") << withGame(R"("samples":0,"rttMs":30)") << false << QString() << QColor();
    QTest::newRow("samples missing") << withGame(R"("rttMs":30)") << false << QString() << QColor();
    QTest::newRow("samples text") << withGame(R"("samples":"4","rttMs":30)") << false << QString()
                                  << QColor();
    QTest::newRow("samples fraction")
        << withGame(R"("samples":1.5,"rttMs":30)") << false << QString() << QColor();
    // `connected` has to be the JSON value true; neither 1 nor "true" passes for it.
    QTest::newRow("connected number")
        << withGame(R"("samples":3)", R"("connected":1)") << false << QString() << QColor();
    QTest::newRow("connected text") << withGame(R"("samples":3)", R"("connected":"true")") << false
                                    << QString() << QColor();
    QTest::newRow("connected false") << withGame(R"("samples":3)", R"("connected":false)") << false
                                     << QString() << QColor();
    QTest::newRow("connected missing")
        << withGame(R"("samples":3)", R"("x":1)") << false << QString() << QColor();
    // Written out in full, because withGame() always puts a game into `running`.
    QTest::newRow("running empty") << QByteArray(R"({"connected":true,"game":{"running":[],"samples":3}})")
                                   << false << QString() << QColor();
    QTest::newRow("running missing") << QByteArray(R"({"connected":true,"game":{"samples":3}})") << false
                                     << QString() << QColor();
    QTest::newRow("running not array")
        << QByteArray(R"({"connected":true,"game":{"running":"cs2","samples":3}})") << false << QString()
        << QColor();
    QTest::newRow("game not object") << QByteArray(R"({"connected":true,"game":["cs2"]})") << false
                                     << QString() << QColor();
    QTest::newRow("game null") << QByteArray(R"({"connected":true,"game":null})") << false << QString()
                               << QColor();
}

void TestPingDecision::decides()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Without this a typo in a row would parse to an empty object, and the rows that expect a
    // hidden ping would pass for the wrong reason.
    QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
    const auto decision = decidePing(doc.object());
    QCOMPARE(decision.visible, visible);
    if (visible) {
        QCOMPARE(decision.text, text);
        QCOMPARE(decision.color, color);
    }
}

void TestPingDecision::noReplyHides()
{
    QVERIFY(!decidePing(std::nullopt).visible);
}

QUIB_TEST_APPLESS_MAIN(TestPingDecision)
#include "tst_pingdecision.moc"
