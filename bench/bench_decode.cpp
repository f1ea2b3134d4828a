// Decoding cost of the two biggest replies: a full status report and a long server list.
// Run by hand: build/bench/bench_decode

#include "core/jsoncodec.h"
#include "core/profiles.h"
#include "core/status.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Times turning raw JSON bytes into typed structs with Qt Test. The bytes of both replies are
// built once, before the first benchmark, and kept in members that the benchmarks only read, so
// building them is never timed. Each benchmark then checks a value from its last decode.
class BenchDecode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void status();
    void profiles();

private:
    QByteArray m_status;
    QByteArray m_profiles;
};

void BenchDecode::initTestCase()
{
    // Cyrillic, emoji, nulls and nested objects make multi-byte text part of the measured work.
    // "connected" must stay true, since status() checks it.
    m_status =
        R"({"connected":true,"killSwitch":true,"profile":"🇩🇪 Франкфурт","loggedIn":true,"device":"MacBook",
        "error":null,"version":"2.4.1","state":"connected","reason":null,"detail":"awg via 443",
        "subscription":{"title":"Годовая","announce":"","name":"Годовая подписка","id":"QB-1","expire":"2027-06-30T00:00:00Z",
        "used":123456789,"total":1099511627776,"avatarEmoji":"🦊","updated":"17"},
        "up":987654321,"down":12345678901,"since":"2026-12-14T05:00:00Z","crashed":false,"whitelist":false,
        "postQuantum":true,"pqMode":true,"pqFails":0,"pqTries":5,
        "game":{"running":["cs2"],"rttMs":41,"jitterMs":3,"lost":0,"samples":20,"local":false,"heavy":true},
        "lanAddr":"192.168.1.20","email":"demo@example.org","emailKnown":true,"pingMs":38,"telemetry":true,
        "payLinks":{"appstore":true,"card":false},"special":{"usedBytes":1000,"limitBytes":100000,"resetsAt":"2027-01-01","exhausted":false},
        "aiExit":"🇺🇸 Даллас","autoFrom":null,"pick":"🇩🇪 Франкфурт",
        "update":{"current":"2.4.1","latest":"2.5.0","min":"2.0.0","url":"https://example.org/u","note":"…","required":false,"available":true}})";

    QJsonArray list;
    for (int i = 0; i < 1000; ++i) {
        // Values vary by index: row 8 gets port 443 + 8 % 7 = 444, is masked and is not own. Ports
        // stay within 443 to 449.
        list.append(QJsonObject{{"name", QStringLiteral("🇳🇱 Амстердам %1").arg(i)},
                                {"protocol", "awg"},
                                {"transport", "udp"},
                                {"address", QStringLiteral("nl%1.example.net").arg(i)},
                                {"port", 443 + i % 7},
                                {"masked", i % 2 == 0},
                                {"own", i % 50 == 0},
                                {"private", false}});
    }
    m_profiles = QJsonDocument(QJsonObject{{"profiles", list}}).toJson(QJsonDocument::Compact);
}

void BenchDecode::status()
{
    // Declared outside the measured block, which may run many times, so the last result survives
    // for the check.
    Status s;
    QBENCHMARK
    {
        s = decodeJson<Status>(m_status);
    }
    QVERIFY(s.connected);
}

void BenchDecode::profiles()
{
    ProfilesBody body;
    QBENCHMARK
    {
        body = decodeJson<ProfilesBody>(m_profiles);
    }
    // Must equal the loop count in initTestCase().
    QCOMPARE(body.profiles.size(), 1000);
}

// Creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BenchDecode)
#include "bench_decode.moc"
