// Wire records: what decodes, what fails, defaults and what the client sends.

#include "common/testmain.h"
#include "core/account.h"
#include "core/jsoncodec.h"
#include "core/profiles.h"
#include "core/settings.h"
#include "core/status.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <limits>

namespace {

// Left without its closing brace so that status() can append more members. Whoever needs the bare
// record has to add the brace, as the first row of decodes_data() does.
const QByteArray minimalStatus =
    R"({"connected":false,"killSwitch":true,"loggedIn":true,"version":"1","state":"offline")";

// Builds a whole status record from the required keys plus extra, which must be one or more
// members without a comma at either end. For example "up":-1 ends up as ,"up":-1} after the state.
QByteArray status(const QByteArray& extra)
{
    return minimalStatus + ',' + extra + '}';
}

// Hides the record type behind one signature so that decoders for different records fit in one
// map. The decoded value is dropped, because decodes() cares only whether decoding throws. T
// appears in no parameter, so it has to be spelled out at each use.
template <class T> std::function<void(const QByteArray&)> decoderOf()
{
    return [](const QByteArray& json) { (void)decodeJson<T>(json); };
}

// Lets a table row name its record as text. The name must match a key exactly: for an unknown one
// value() returns an empty function, and calling that throws std::bad_function_call, which
// decodes() doesn't count as a refusal.
const QMap<QString, std::function<void(const QByteArray&)>> decoders = {
    {"Status", decoderOf<Status>()},
    {"ProfilesBody", decoderOf<ProfilesBody>()},
    {"ProbeBody", decoderOf<ProbeBody>()},
    {"Settings", decoderOf<Settings>()},
    {"PolicyInfo", decoderOf<PolicyInfo>()},
    {"OkBody", decoderOf<OkBody>()},
    {"BugResult", decoderOf<BugResult>()},
    {"DevicesBody", decoderOf<DevicesBody>()},
    {"DeviceLoginInfo", decoderOf<DeviceLoginInfo>()},
    {"LoginResult", decoderOf<LoginResult>()},
    {"Referral", decoderOf<Referral>()},
    {"OverridesBody", decoderOf<OverridesBody>()},
};

} // namespace

// Tests the records exchanged with the service in both directions. The table behind decodes()
// settles which JSON is accepted at all, and the slots after it look at the values: defaults,
// absent against null, integer limits, labels and the keys written out. Slots ending in _data fill
// the table for the slot of the same name, which then runs once per row. The slots share no state,
// so their order doesn't matter.
class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodes_data();
    void decodes();
    void statusValues();
    void integersKeepEveryBit();
    void profileAndProbeValues();
    void tunnelDefaults();
    void settingsEncodeEveryKey();
    void dnsBlock();
    void policyLabels_data();
    void policyLabels();
    void accountValues();
    void deviceTypeLabel_data();
    void deviceTypeLabel();
};

void TestRecords::decodes_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");

    QTest::newRow("status: five required keys") << "Status" << minimalStatus + '}' << true;
    QTest::newRow("status: no state")
        << "Status" << QByteArray(R"({"connected":false,"killSwitch":true,"loggedIn":true,"version":"1"})")
        << false;
    // status() adds the null after the existing state, and the replace then cuts the "offline"
    // pair out, so the text holds a single state key. Without the cut the key would appear twice
    // and the row would test duplicates instead of null.
    QTest::newRow("status: null state")
        << "Status" << status(R"("state":null)").replace(R"("state":"offline",)", "") << false;
    QTest::newRow("status: negative up") << "Status" << status(R"("up":-1)") << false;
    // Unlike up, which is unsigned and refuses -1 in the row above, pingMs may be negative.
    QTest::newRow("status: negative ping") << "Status" << status(R"("pingMs":-1)") << true;
    // A number with a fractional part is refused for an integer, while 2.0 further down is
    // accepted because its value is whole.
    QTest::newRow("status: fractional pqFails") << "Status" << status(R"("pqFails":1.5)") << false;
    // An optional object may be left out, but once present it must bring its own required keys:
    // limitBytes is missing here.
    QTest::newRow("status: partial special") << "Status" << status(R"("special":{"usedBytes":1})") << false;
    QTest::newRow("status: number for a Bool") << "Status" << status(R"("crashed":1)") << false;
    QTest::newRow("status: text for a game list")
        << "Status" << status(R"("game":{"running":"cs2"})") << false;
    QTest::newRow("status: payLinks map")
        << "Status" << status(R"("payLinks":{"appstore":true,"card":false})") << true;
    QTest::newRow("status: payLinks of texts")
        << "Status" << status(R"("payLinks":{"appstore":"yes"})") << false;
    // Keys the client doesn't know are skipped at the top level and inside nested objects, so a
    // service that adds keys doesn't break decoding.
    QTest::newRow("status: unknown keys")
        << "Status" << status(R"("future":{"x":[1]},"game":{"new":1})") << true;
    QTest::newRow("status: array") << "Status" << QByteArray("[]") << false;
    QTest::newRow("profiles: empty list") << "ProfilesBody" << QByteArray(R"({"profiles":[]})") << true;
    // A missing list isn't read as an empty one; the row above shows that an empty list has to be
    // sent as such.
    QTest::newRow("profiles: no key") << "ProfilesBody" << QByteArray("{}") << false;
    QTest::newRow("profiles: no port")
        << "ProfilesBody"
        << QByteArray(
               R"({"profiles":[{"name":"a","protocol":"p","transport":"t","address":"x","masked":false}]})")
        << false;
    QTest::newRow("profiles: port as text")
        << "ProfilesBody"
        << QByteArray(
               R"({"profiles":[{"name":"a","protocol":"p","transport":"t","address":"x","port":"443","masked":false}]})")
        << false;
    QTest::newRow("settings: no tunnel")
        << "Settings" << QByteArray(R"({"autoConnect":true,"killSwitch":true,"lanAllowed":false})") << false;
    // A wrong type inside tunnel fails the whole record instead of falling back to the default.
    // Falling back is kept for absent and null keys, see tunnelDefaults().
    QTest::newRow("settings: tunnel key of another type")
        << "Settings"
        << QByteArray(
               R"({"autoConnect":true,"killSwitch":true,"lanAllowed":false,"tunnel":{"dnsBlock":"3"}})")
        << false;
    QTest::newRow("policy: no version") << "PolicyInfo" << QByteArray(R"({"userSet":[]})") << false;
    QTest::newRow("ok: empty object") << "OkBody" << QByteArray("{}") << true;
    QTest::newRow("ok: text") << "OkBody" << QByteArray(R"({"ok":"yes"})") << false;
    QTest::newRow("bug result: empty object") << "BugResult" << QByteArray("{}") << true;
    QTest::newRow("devices: empty object") << "DevicesBody" << QByteArray("{}") << false;
    QTest::newRow("device info: camel-case key")
        << "DeviceLoginInfo" << QByteArray(R"({"deviceName":"x","device_type":"ios"})") << false;
    QTest::newRow("login result: no loggedIn") << "LoginResult" << QByteArray(R"({"error":"x"})") << false;
    QTest::newRow("referral: no counts") << "Referral" << QByteArray(R"({"url":"u","code":"c"})") << false;
    QTest::newRow("overrides: ips of numbers")
        << "OverridesBody" << QByteArray(R"({"overrides":[{"host":"h","ips":[1]}]})") << false;
    QTest::newRow("garbage") << "OkBody" << QByteArray("<html>") << false;
    // Integers are read from their text: every 64-bit value, and nothing past it.
    QTest::newRow("status: total 2^63-1")
        << "Status" << status(R"("subscription":{"total":9223372036854775807})") << true;
    // total is signed, so it reaches down to -2^63, one further from zero than its upper end of
    // 2^63-1. The next two rows step one past each end.
    QTest::newRow("status: total -2^63")
        << "Status" << status(R"("subscription":{"total":-9223372036854775808})") << true;
    QTest::newRow("status: total 2^63")
        << "Status" << status(R"("subscription":{"total":9223372036854775808})") << false;
    QTest::newRow("status: total -2^63-1")
        << "Status" << status(R"("subscription":{"total":-9223372036854775809})") << false;
    // up is unsigned and takes twice the positive range of total. A reader that went through a
    // signed 64-bit value would refuse this number or turn it into -1.
    QTest::newRow("status: up 2^64-1") << "Status" << status(R"("up":18446744073709551615)") << true;
    QTest::newRow("status: up 2^64") << "Status" << status(R"("up":18446744073709551616)") << false;
    QTest::newRow("status: up of 30 digits")
        << "Status" << status(R"("up":123456789012345678901234567890)") << false;
    // A minus sign alone doesn't rule out an unsigned field; what counts is the value, and this
    // one is zero.
    QTest::newRow("status: up -0") << "Status" << status(R"("up":-0)") << true;
    // Exponent form is accepted when the value is whole and fits: 1e3 is 1000. The next row is
    // whole but far beyond 64 bits, and 1e999 is too large even for a finite double.
    QTest::newRow("status: up 1e3") << "Status" << status(R"("up":1e3)") << true;
    QTest::newRow("status: up 1e300") << "Status" << status(R"("up":1e300)") << false;
    QTest::newRow("status: up 1e999") << "Status" << status(R"("up":1e999)") << false;
    QTest::newRow("status: pqFails 2.0") << "Status" << status(R"("pqFails":2.0)") << true;
    QTest::newRow("status: leading zero") << "Status" << status(R"("pqFails":01)") << false;
    QTest::newRow("status: plus sign") << "Status" << status(R"("pqFails":+1)") << false;
    // A parser that recurses once per bracket without a limit could run out of stack on 100000
    // levels. Depth has to end in a DecodeError, not a crash.
    QTest::newRow("ok: deep nesting")
        << "OkBody" << QByteArray(100000, '[') + QByteArray(100000, ']') << false;
    // The same depth under a key that OkBody doesn't have: the limit must also hold while a value
    // is merely skipped.
    QTest::newRow("ok: deep nesting in an unknown key")
        << "OkBody"
        << "{\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}" << false;
    // Guards the other side of the depth limit: seven levels of objects and arrays must still
    // pass.
    QTest::newRow("ok: nesting the service could send")
        << "OkBody" << QByteArray(R"({"x":[[[[{"y":[]}]]]]})") << true;
    // The byte 0xFF occurs nowhere in valid UTF-8, so the text is refused even though its key is
    // unknown.
    QTest::newRow("ok: bad UTF-8") << "OkBody" << QByteArray("{\"x\":\"\xff\"}") << false;
    QTest::newRow("ok: raw line break in a text") << "OkBody" << QByteArray("{\"x\":\"a\nb\"}") << false;
    QTest::newRow("ok: trailing comma") << "OkBody" << QByteArray(R"({"x":1,})") << false;
    // The explicit length of 3 keeps the NUL in the array. Without it the constructor would stop
    // at the NUL and leave {}, which OkBody accepts.
    QTest::newRow("ok: NUL after the value") << "OkBody" << QByteArray("{}\0", 3) << false;
    // The first value is complete and would decode alone, so this fails on what follows it.
    QTest::newRow("two values") << "OkBody" << QByteArray("{}],[{}") << false;
}

// DecodeError is the one exception that means a refusal. Anything else thrown leaves this function
// and fails the test, even on a row that expects ok to be false.
void TestRecords::decodes()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);

    bool decoded = true;
    try {
        decoders.value(record)(json);
    } catch (const DecodeError&) {
        decoded = false;
    }
    QCOMPARE(decoded, ok);
}

void TestRecords::statusValues()
{
    // A null subscription reads as absent, while the special quota is present with its optional
    // reset time missing.
    const Status s = decodeJson<Status>(
        status(R"("subscription":null,"special":{"usedBytes":5,"limitBytes":9},"up":18446744073709551615)"));
    QVERIFY(!s.subscription);
    QCOMPARE(s.special->limitBytes, 9);
    QVERIFY(!s.special->resetsAt);
    QVERIFY(s.up.has_value());

    // An empty object isn't the same as null: the subscription exists, with each field at its
    // default.
    const Status empty = decodeJson<Status>(status(R"("subscription":{})"));
    QVERIFY(empty.subscription);
    QCOMPARE(*empty.subscription, Subscription{});

    // The two records differ in down alone, so the inequality shows that the comparison covers
    // this field, and setting it back shows that nothing else differs.
    Status a = decodeJson<Status>(status(R"("down":10)"));
    Status b = decodeJson<Status>(status(R"("down":11)"));
    QVERIFY(a != b);
    b.down = 10;
    QVERIFY(a == b);

    // The state a client starts from before any status has been decoded: offline, not logged in
    // and without a profile.
    const Status initial;
    QCOMPARE(initial.state, QStringLiteral("offline"));
    QVERIFY(!initial.loggedIn && !initial.connected && initial.version.isEmpty() && !initial.profile);
}

void TestRecords::integersKeepEveryBit()
{
    // The numbers sit where a detour through double would show. Doubles hold whole numbers without
    // gaps only up to 2^53, so 9007199254740993 would come back as 9007199254740992, and 2^64-1
    // would round up to 2^64.
    const Status s = decodeJson<Status>(status(
        R"("subscription":{"total":9223372036854775807,"used":-9223372036854775808},"up":18446744073709551615,"down":9007199254740993)"));
    QCOMPARE(s.subscription->total, std::optional<qint64>(std::numeric_limits<qint64>::max()));
    QCOMPARE(s.subscription->used, std::optional<qint64>(std::numeric_limits<qint64>::min()));
    QCOMPARE(s.up, std::optional<quint64>(std::numeric_limits<quint64>::max()));
    QCOMPARE(s.down, std::optional<quint64>(9007199254740993ull)); // 2^53 + 1: no double holds it

    // Written back digit for digit, never as a negative number or a double.
    const QByteArray text = encodeJson(s);
    QVERIFY(text.contains(R"("up":18446744073709551615)"));
    QVERIFY(text.contains(R"("total":9223372036854775807)"));
    QCOMPARE(decodeJson<Status>(text), s);

    // Texts come back as they went, escapes and all.
    Subscription odd;
    // Gathers what a JSON writer can get wrong: a quote, a backslash, a control character,
    // characters made of surrogate pairs and a surrogate without its partner. The last has no
    // valid UTF-8 form, so it survives only as an escape. It is appended as a QChar because C++
    // doesn't allow a surrogate as a universal character name in a literal.
    odd.title = QString::fromUtf16(u"\"q\" \\ \x01 \U0001F1E9\U0001F1EA ") + QChar(0xD800) + u'x';
    QCOMPARE(decodeJson<Subscription>(encodeJson(odd)), odd);
}

void TestRecords::profileAndProbeValues()
{
    // own is null and must read as absent, not as false. The wire key private arrives in
    // isPrivate, since private is a C++ keyword and can't name a field.
    const auto body = decodeJson<ProfilesBody>(
        R"({"profiles":[{"name":"🇩🇪 Берлин","protocol":"awg","transport":"udp","address":"x","port":443,"masked":true,"own":null,"private":true}]})");
    QCOMPARE(body.profiles.size(), 1);
    QVERIFY(!body.profiles[0].own);
    QCOMPARE(body.profiles[0].isPrivate, std::optional<bool>(true));

    // One entry for each way a probe can end: no time, a time of zero, a proper time, and a time
    // together with an error. Just the third counts as a success; an error outweighs the 40 beside
    // it.
    const auto probe = decodeJson<ProbeBody>(
        R"({"results":[{"name":"x"},{"name":"y","rtt":0},{"name":"z","rtt":40},{"name":"w","rtt":40,"error":"e"}]})");
    QCOMPARE(probe.results.size(), 4);
    QVERIFY(probe.results[0].failed());
    QVERIFY(probe.results[1].failed());
    QVERIFY(!probe.results[2].failed());
    QVERIFY(probe.results[3].failed());
}

void TestRecords::tunnelDefaults()
{
    // Stops right before the tunnel value. What a caller appends must close both objects, which is
    // why the next line ends in two braces.
    const QByteArray head = R"({"autoConnect":true,"killSwitch":false,"lanAllowed":true,"tunnel":)";
    QCOMPARE(decodeJson<Settings>(head + "{}}").tunnel, TunnelSettings{});

    // Null keeps the default just as an absent key does, and mux shows that the other keys of the
    // same object are still read.
    const TunnelSettings t = decodeJson<Settings>(head + R"({"dns":null,"mux":true}})").tunnel;
    TunnelSettings expected;
    expected.mux = true;
    QCOMPARE(t, expected);
    QCOMPARE(t.dns, QStringLiteral("cloudflare"));
    QCOMPARE(t.multihop, QStringLiteral("never"));
    QCOMPARE(t.ipMode, QStringLiteral("auto"));
    QCOMPARE(t.dpi, QStringLiteral("off"));

    // Settings that were not decoded start with the kill switch on and the other two switches off.
    const Settings initial;
    QVERIFY(!initial.autoConnect && initial.killSwitch && !initial.lanAllowed);
}

void TestRecords::settingsEncodeEveryKey()
{
    // The tunnel arrives with a single key, yet all sixteen must be written back, with defaults
    // filling the rest.
    const Settings s = decodeJson<Settings>(
        R"({"autoConnect":true,"killSwitch":false,"lanAllowed":true,"tunnel":{"awgPort":51820}})");
    const QJsonObject o = QJsonDocument::fromJson(encodeJson(s)).object();
    // QJsonObject returns its keys sorted, so this list has to be alphabetical, whatever order the
    // encoder writes in.
    QCOMPARE(o.keys(), (QStringList{"autoConnect", "killSwitch", "lanAllowed", "tunnel"}));
    const QJsonObject t = o.value("tunnel").toObject();
    QCOMPARE(t.size(), 16);
    QCOMPARE(t.value("awgPort").toInteger(), 51820);
    QCOMPARE(t.value("dns").toString(), QStringLiteral("cloudflare"));
    QVERIFY(t.value("fragInterval").isString());
    QCOMPARE(decodeJson<Settings>(encodeJson(s)), s);
}

void TestRecords::dnsBlock()
{
    QCOMPARE(dnsblock::from(8), std::optional(DnsBlock::gambling));
    // from() takes one flag at a time: 0 has no bit, 3 is 1 + 2, 64 lies past the highest flag and
    // -1 has every bit set.
    for (qint64 v : {0, 3, 64, -1})
        QVERIFY(!dnsblock::from(v));
    QCOMPARE(std::size(dnsblock::all), size_t(6));
    // Unlike from(), holds() takes a combined mask: 63 has the six lowest bits set, and 5 is 1 +
    // 4, which leaves trackers out.
    QVERIFY(dnsblock::holds(63, DnsBlock::social));
    QVERIFY(!dnsblock::holds(5, DnsBlock::trackers));
}

void TestRecords::policyLabels_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("labels");
    // Four keys give two labels: x is unknown and dropped, and the second apps adds nothing.
    QTest::newRow("order, unknown and repeated keys")
        << QByteArray(R"({"version":1,"userSet":["apps","x","tunnel.mux","apps"]})")
        << QStringList{"Приложения мимо туннеля из списка QUIB", "Мультиплекс"};
    QTest::newRow("absent list") << QByteArray(R"({"version":2})") << QStringList{};
    QTest::newRow("null list") << QByteArray(R"({"version":2,"userSet":null})") << QStringList{};
    // Neither a capital letter nor a trailing space is forgiven, so both keys count as unknown.
    QTest::newRow("keys are exact") << QByteArray(R"({"version":2,"userSet":["Tunnel.dns","tunnel.dns "]})")
                                    << QStringList{};
}

void TestRecords::policyLabels()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, labels);
    QCOMPARE(decodeJson<PolicyInfo>(json).userSetLabels(), labels);
}

void TestRecords::accountValues()
{
    // The first device sends lastSeen, which isn't the wire key and is passed over as unknown,
    // leaving the field absent. The second sends last_seen with a text that is no date, and it is
    // kept as it came: decoding doesn't judge dates.
    const auto devices = decodeJson<DevicesBody>(
        R"({"devices":[{"hwid":"h","name":"n","type":"ios","lastSeen":"2026-01-01"},{"hwid":"g","name":"m","type":"macos","last_seen":"x","current":true}],"limit":5})");
    QVERIFY(!devices.devices[0].lastSeen);
    QCOMPARE(devices.devices[1].lastSeen, std::optional<QString>("x"));
    QCOMPARE(devices.limit, 5);

    // Fields that were not filled in are sent as empty texts instead of being left out or sent as
    // null.
    const QJsonObject login = QJsonDocument::fromJson(encodeJson(LoginRequest{{}, {}, "a b c"})).object();
    QCOMPARE(login, (QJsonObject{{"email", ""}, {"password", ""}, {"key", "a b c"}}));

    // The same holds for switches: false is written too, so all four keys reach the service.
    const QJsonObject bug = QJsonDocument::fromJson(encodeJson(BugRequest{{}, {}, false, true})).object();
    QCOMPARE(bug, (QJsonObject{{"text", ""}, {"contact", ""}, {"logs", false}, {"dismiss", true}}));
}

// Known types match whatever their letter case, and three spellings share the label Android TV. An
// unknown type comes back with its case untouched, so Tizen doesn't turn into tizen.
void TestRecords::deviceTypeLabel_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label"); // "<none>" for no label
    QTest::newRow("android") << "Android"
                             << "Android";
    QTest::newRow("Android_TV") << "Android_TV"
                                << "Android TV";
    QTest::newRow("TV") << "TV"
                        << "Android TV";
    QTest::newRow("androidtv") << "androidtv"
                               << "Android TV";
    QTest::newRow("iOS") << "iOS"
                         << "iPhone";
    QTest::newRow("macOS") << "macOS"
                           << "Mac";
    QTest::newRow("WINDOWS") << "WINDOWS"
                             << "Windows";
    QTest::newRow("linux") << "linux"
                           << "Linux";
    QTest::newRow("empty") << ""
                           << "<none>";
    QTest::newRow("unknown kept as given") << "Tizen"
                                           << "Tizen";
}

void TestRecords::deviceTypeLabel()
{
    QFETCH(QString, type);
    QFETCH(QString, label);
    QCOMPARE(::deviceTypeLabel(type).value_or("<none>"), label);
}

QUIB_TEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
