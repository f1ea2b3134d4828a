// The support chat's records and rules, the LAN proxy's parsing and generated
// credentials, and the connection doctor's records and result line: pure logic.

#include "common/testmain.h"
#include "core/jsoncodec.h"
#include "platform/sharedhelpers.h"
#include "support/doctorrecords.h"
#include "support/lanproxy.h"
#include "support/supportchat.h"
#include "support/supportrecords.h"

#include <QColor>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

namespace {
// Checks the rules of the support chat, the LAN proxy and the doctor without a window or a
// network. JSON text is decoded into records, records go through the rule functions, and the
// results are compared with fixed values. Many tests are pairs: a slot ending in _data fills a
// table, and the slot of the same name runs once per row. The helpers msg and idsOf build short
// message lists and reduce them to ids, so that one comparison covers both content and order. The
// default locale and the list of shipped languages are the global state changed here, and the test
// that changes them puts them back.
const QRegularExpression
    uuidForm(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// The default body is a text that no echo in these tests carries, so such a message cannot replace
// an echo by accident.
SupportMessage msg(const QString& id, const QString& role, const QString& body = QStringLiteral("x"))
{
    return SupportMessage{id, role, body, QString()};
}

// Order and duplicates are kept, so a comparison also notices a message that moved or came twice.
QStringList idsOf(const QList<SupportMessage>& list)
{
    QStringList out;
    for (const SupportMessage& m : list)
        out << m.id;
    return out;
}
} // namespace

class TestSupportRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageIdRule_data()
    {
        // The column holds raw JSON, so the quotes in the "string" row belong to the value and the
        // other rows are not strings.
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QString>("expected"); // empty: a fresh UUID
        QTest::newRow("integer") << QByteArray("17") << QStringLiteral("17");
        QTest::newRow("negative") << QByteArray("-42") << QStringLiteral("-42");
        // This is 2^53 + 1. Passed through a double it would become 9007199254740992, so the row
        // fails if the id loses its integer form on the way.
        QTest::newRow("big integer") << QByteArray("9007199254740993") << QStringLiteral("9007199254740993");
        QTest::newRow("string") << QByteArray("\"m-1\"") << QStringLiteral("m-1");
        // From here on the id is no string and no integer that fits 64 bits; the message is still
        // accepted and gets an id of its own.
        QTest::newRow("fraction") << QByteArray("1.5") << QString();
        QTest::newRow("too large") << QByteArray("1e30") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("boolean") << QByteArray("true") << QString();
        QTest::newRow("object") << QByteArray("{}") << QString();
    }
    void messageIdRule()
    {
        QFETCH(QByteArray, id);
        QFETCH(QString, expected);
        // The id is spliced in unquoted, and the message has no body, which decoding must also
        // accept.
        const QByteArray json =
            R"({"enabled":true,"messages":[{"id":)" + id + R"(,"role":"staff","at":""}]})";
        const auto first = decodeJson<ChatState>(json);
        QCOMPARE(first.messages.size(), 1);
        if (!expected.isEmpty()) {
            QCOMPARE(first.messages.at(0).id, expected);
        } else {
            // A random id cannot be compared with a fixed value, so only its form is checked.
            QVERIFY2(uuidForm.match(first.messages.at(0).id).hasMatch(), qPrintable(first.messages.at(0).id));
            // A new one on every decoding.
            QVERIFY(decodeJson<ChatState>(json).messages.at(0).id != first.messages.at(0).id);
        }
    }

    void messageFieldsAreLenient()
    {
        // The first message has only an id, the second has a number as role and a boolean as time,
        // the third a null body. None of this fails the decoding: a missing or mistyped role
        // becomes "assistant", and a missing body or mistyped time becomes empty.
        const auto state = decodeJson<ChatState>(
            R"({"enabled":true,"messages":[{"id":1},{"id":2,"role":5,"body":"hi","at":false},{"id":3,"role":"user","body":null}]})");
        QCOMPARE(state.messages.at(0).role, QStringLiteral("assistant"));
        QCOMPARE(state.messages.at(0).body, QString());
        QCOMPARE(state.messages.at(1).role, QStringLiteral("assistant"));
        QCOMPARE(state.messages.at(1).body, QStringLiteral("hi"));
        QCOMPARE(state.messages.at(1).at, QString());
        QCOMPARE(state.messages.at(2).role, QStringLiteral("user"));
        QVERIFY(!state.human);
        // This asks whether the flag is absent, not whether it is false: typing is optional, and
        // the JSON leaves it out.
        QVERIFY(!state.typing);
    }

    void chatStateStrictness_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Fields inside a message may be wrong, but the structure around them may not: each row
        // here has one fault that must fail the whole decoding.
        QTest::newRow("message not an object") << QByteArray(R"({"enabled":true,"messages":[1]})");
        QTest::newRow("no enabled") << QByteArray(R"({"messages":[]})");
        QTest::newRow("null messages") << QByteArray(R"({"enabled":true,"messages":null})");
        QTest::newRow("typing of another type")
            << QByteArray(R"({"enabled":true,"messages":[],"typing":"yes"})");
        QTest::newRow("requested of another type")
            << QByteArray(R"({"enabled":true,"messages":[],"human":{"requested":1}})");
        QTest::newRow("code without code") << QByteArray(R"({"expiresIn":600})");
    }
    void chatStateStrictness()
    {
        QFETCH(QByteArray, json);
        // The row's tag chooses the record type. If the row is renamed, this text must change too:
        // the JSON would otherwise be decoded as ChatState, which throws as well for want of
        // "enabled", and SupportCode would go untested unnoticed.
        if (QTest::currentDataTag() == QByteArray("code without code"))
            QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<SupportCode>(json));
        else
            QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<ChatState>(json));
    }

    void echoForm()
    {
        // 12:05:09.750 at three hours east of UTC is 09:05:09.750 UTC. The echo's time is written
        // in UTC with the fraction cut off; rounding would give second 10.
        const QDateTime at(QDate(2026, 3, 1), QTime(12, 5, 9, 750), QTimeZone(3 * 3600));
        const SupportMessage echo = SupportMessage::local(QStringLiteral("привет"), at);
        QVERIFY(echo.isEcho());
        // The first six characters are the prefix that marks an echo; the UUID follows it.
        QVERIFY(uuidForm.match(echo.id.mid(6)).hasMatch());
        QCOMPARE(echo.role, QStringLiteral("user"));
        QCOMPARE(echo.body, QStringLiteral("привет"));
        QCOMPARE(echo.at, QStringLiteral("2026-03-01T09:05:09Z"));
        // The prefix is matched with its case, so a capital L makes an ordinary message.
        QVERIFY(!msg(QStringLiteral("Local-1"), QStringLiteral("user")).isEcho());
    }

    void loadMerge()
    {
        const SupportMessage echo =
            SupportMessage::local(QStringLiteral("помогите"), QDateTime::currentDateTimeUtc());
        // Each merge with a filled list starts from this one: message 1, then an echo not yet
        // confirmed by the service.
        const QList<SupportMessage> shown{msg("1", "assistant", "old"), echo};

        // Same ids in the same places: the shown list stays, even with a changed body.
        ChatState same{true, {msg("1", "assistant", "new"), echo}, std::nullopt, true};
        // An empty optional in merged.messages means "keep what is shown". The typing flag is
        // still taken over, so a caller must read it even when the list does not change.
        auto merged = SupportRules::loadMerge(shown, same, false);
        QVERIFY(!merged.messages);
        QVERIFY(merged.lastTyping);

        // The service does not hold the text yet: the echo stays at the end.
        ChatState later{true, {msg("1", "assistant"), msg("2", "assistant")}, ChatHuman{false}, std::nullopt};
        // The third argument says a human was asked for earlier. The service holds 1 and 2 and
        // neither has the echo's text, so the result is 1, 2, echo.
        merged = SupportRules::loadMerge(shown, later, true);
        QCOMPARE(idsOf(*merged.messages), (QStringList{"1", "2", echo.id}));
        QVERIFY(merged.humanAsked); // never set back
        // An absent typing flag counts as not typing.
        QVERIFY(!merged.lastTyping);

        // A user message with exactly the echo's text replaces it; another spacing does not.
        ChatState holds{true, {msg("1", "assistant"), msg("9", "user", "помогите")}, ChatHuman{true}, false};
        // Message 9 has role "user" and the echo's text, so the echo is dropped. Here the request
        // for a human comes from the service, as the argument is false.
        merged = SupportRules::loadMerge(shown, holds, false);
        QCOMPARE(idsOf(*merged.messages), (QStringList{"1", "9"}));
        QVERIFY(merged.humanAsked);
        ChatState differs{
            true, {msg("1", "assistant"), msg("9", "user", "Помогите ")}, std::nullopt, std::nullopt};
        // The text differs in its capital letter and its trailing space, so message 9 and the echo
        // both stay.
        merged = SupportRules::loadMerge(shown, differs, false);
        QCOMPARE(idsOf(*merged.messages), (QStringList{"1", "9", echo.id}));
        // The same text from support does not count.
        ChatState fromStaff{true, {msg("9", "staff", "помогите")}, std::nullopt, std::nullopt};
        // The two are message 9 and the echo. Message 1 is missing from the service's list and is
        // not carried over: from the shown list only echoes survive a load.
        QCOMPARE(SupportRules::loadMerge(shown, fromStaff, false).messages->size(), 2);

        // Empty on both sides: nothing changes.
        ChatState empty{false, {}, std::nullopt, std::nullopt};
        merged = SupportRules::loadMerge({}, empty, false);
        QVERIFY(!merged.messages);
        QVERIFY(!merged.enabled);
    }

    void sendMergeAndPurge()
    {
        const SupportMessage echo =
            SupportMessage::local(QStringLiteral("a"), QDateTime::currentDateTimeUtc());
        // The echo stands between two confirmed messages, so removing it must leave the order of
        // the others alone.
        const QList<SupportMessage> shown{msg("1", "assistant"), echo, msg("2", "user")};
        ChatSent sent{{msg("2", "user"), msg("3", "assistant"), msg("4", "user"), msg("4", "user")}};
        // The kept part is the shown list without echoes: 1, 2. The appended part is the reply
        // without ids already shown: 2 falls out, while 3, 4, 4 stay, because repeats inside the
        // reply itself are not removed.
        const auto merged = SupportRules::sendMerge(shown, sent);
        QCOMPARE(idsOf(merged.kept), (QStringList{"1", "2"}));
        QCOMPARE(idsOf(merged.appended), (QStringList{"3", "4", "4"}));
        QCOMPARE(idsOf(SupportRules::purgeEchoes(shown)), (QStringList{"1", "2"}));
    }

    void replyTest()
    {
        const QList<SupportMessage> list{msg("1", "user"), msg("2", "staff")};
        // The second argument lists the ids known before, the third says whether support is
        // typing. Both messages are known here, so nothing has arrived.
        QVERIFY(!SupportRules::replyArrived(list, {"1", "2"}, false));
        QVERIFY(SupportRules::replyArrived(list, {"1"}, false));
        QVERIFY(!SupportRules::replyArrived(list, {"1"}, true)); // still typing
        // Message 5 is new but comes from the user, and one's own message is not a reply.
        QVERIFY(!SupportRules::replyArrived({msg("1", "user"), msg("5", "user")}, {"1"}, false));
        // A role that is not "user" counts as support, even an unknown one.
        QVERIFY(SupportRules::replyArrived({msg("7", "robot")}, {}, false));
    }

    void presentation()
    {
        QCOMPARE(SupportRules::senderLabel(QStringLiteral("staff")),
                 std::optional<QString>(QStringLiteral("Сотрудник QUIB")));
        QCOMPARE(SupportRules::senderLabel(QStringLiteral("assistant")),
                 std::optional<QString>(QStringLiteral("Поддержка QUIB")));
        // Roles are compared with their case: "Staff" is not "staff" and gets the general label,
        // as an unknown role does.
        QCOMPARE(SupportRules::senderLabel(QStringLiteral("Staff")),
                 std::optional<QString>(QStringLiteral("Поддержка QUIB")));
        QVERIFY(!SupportRules::senderLabel(QStringLiteral("user")));
        QVERIFY(SupportRules::onRight(QStringLiteral("user")));
        // With a capital U this is not the user's role, so the message goes to the other side.
        QVERIFY(!SupportRules::onRight(QStringLiteral("User")));
    }

    void timeLine_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("shown");
        // A time is shown only when it has date, hours, minutes, seconds and a zone, either Z or
        // an offset. The rejected rows each miss a part or add a fraction, and they give no line
        // instead of a guessed one.
        QTest::newRow("utc") << QStringLiteral("2026-03-01T09:05:09Z") << true;
        QTest::newRow("offset") << QStringLiteral("2026-03-01T09:05:09+03:00") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("word") << QStringLiteral("вчера") << false;
        QTest::newRow("no zone") << QStringLiteral("2026-03-01T09:05:09") << false;
        QTest::newRow("fraction") << QStringLiteral("2026-03-01T09:05:09.5Z") << false;
        QTest::newRow("no seconds") << QStringLiteral("2026-03-01T09:05Z") << false;
    }
    void timeLine()
    {
        QFETCH(QString, at);
        QFETCH(bool, shown);
        const auto line = SupportRules::timeLine(at, QLocale(QLocale::Russian));
        QCOMPARE(line.has_value(), shown);
        if (shown) {
            // The expected text goes through the machine's own time zone, so the test holds
            // wherever it runs.
            const QDateTime when = QDateTime::fromString(at, Qt::ISODate).toLocalTime();
            QCOMPARE(*line, QLocale(QLocale::Russian).toString(when.time(), QLocale::ShortFormat));
        }
    }

    // The chat's times follow the interface's language, not the system's formats: under
    // any default locale hours and minutes in Russian form, and the American form for an
    // English interface.
    void timeLineFollowsInterface_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("englishShips");
        QTest::newRow("C") << "C"
                           << "03:13" << false;
        QTest::newRow("en_US") << "en_US"
                               << "03:13" << false;
        // The same system locale as the row above; only the shipped languages differ, so they
        // alone decide between 03:13 and the AM form.
        QTest::newRow("en_US, English shipped") << "en_US"
                                                << "3:13 AM" << true;
        QTest::newRow("ru_RU") << "ru_RU"
                               << "03:13" << false;
        QTest::newRow("de_DE") << "de_DE"
                               << "03:13" << false;
        QTest::newRow("ar_EG") << "ar_EG"
                               << "03:13" << false;
    }
    void timeLineFollowsInterface()
    {
        QFETCH(QString, system);
        QFETCH(QString, shown);
        QFETCH(bool, englishShips);
        // A default-constructed QLocale takes the current default, so this copy must be made
        // before setDefault below.
        const QLocale before;
        const QStringList shipped = applicationLocalizations();
        QLocale::setDefault(QLocale(system));
        if (englishShips)
            setApplicationLocalizations({"ru", "en"});
        // The guard also runs when a failed check leaves the function early. It refers to before
        // and shipped, which are declared earlier and so outlive it.
        const auto restore = qScopeGuard([&] {
            QLocale::setDefault(before);
            setApplicationLocalizations(shipped);
        });
        const QDateTime local(QDate(2026, 12, 17), QTime(3, 13, 0));
        // The local time is written as UTC and timeLine turns it back, so 03:13 is expected in
        // whatever zone the test runs.
        const QString at = local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
        // No locale is passed here, unlike in timeLine(), so the function picks its own. A missing
        // line becomes an empty string and fails the comparison below instead of being
        // dereferenced.
        QString line = SupportRules::timeLine(at).value_or(QString());
        // ICU and Qt differ in the space before "AM"; the form is what counts.
        line.replace(u' ', u'\u202F');
        QCOMPARE(line, shown);
    }

    void linksOnlyForHttps()
    {
        const QString body = QStringLiteral(
            "Смотрите https://quib.example/help?a=1&b=2. И http://plain.example/x, mail me@x.ru");
        // The full stop after b=2 ends the sentence and is not part of the link. The http address
        // and the mail address are left as text.
        QCOMPARE(SupportRules::httpsLinks(body),
                 QStringList{QStringLiteral("https://quib.example/help?a=1&b=2")});
        const QString html = SupportRules::bodyHtml(body, QColor(Qt::red));
        QCOMPARE(html.count(QStringLiteral("<a ")), 1);
        // Inside the attribute the ampersand must be escaped, so b=2 is preceded by &amp; while
        // httpsLinks gives the plain address.
        QVERIFY(html.contains(QStringLiteral("href=\"https://quib.example/help?a=1&amp;b=2\"")));
        QVERIFY(html.contains(QStringLiteral("http://plain.example/x")));
        // Brackets around an address are not part of it; a bracket inside it is.
        QCOMPARE(SupportRules::httpsLinks(QStringLiteral("(см. https://a.example/wiki/X_(y))")),
                 QStringList{QStringLiteral("https://a.example/wiki/X_(y)")});
        // None of the three is a link: the scheme is in capitals, a letter stands right before it,
        // or nothing follows the slashes.
        QCOMPARE(SupportRules::httpsLinks(QStringLiteral("HTTPS://a.example xhttps://b.example https://")),
                 QStringList{});
    }

    void bodyIsNeverMarkup()
    {
        const QString body =
            QStringLiteral("<b>жирный</b> <a href=\"http://evil\">x</a> &amp;\nвторая строка");
        // The body is escaped before line breaks become tags. A typed &amp; therefore turns into
        // &amp;amp; and is displayed just as it was typed, and the only tags in the result are the
        // ones bodyHtml adds.
        const QString html = SupportRules::bodyHtml(body, QColor(Qt::red));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(!html.contains(QStringLiteral("<a ")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;")));
        QVERIFY(html.contains(QStringLiteral("&amp;amp;")));
        QVERIFY(html.contains(QStringLiteral("<br/>")));
        // A quote in an https address cannot leave the href.
        const QString tricky =
            SupportRules::bodyHtml(QStringLiteral("https://a.example/\"onmouseover=\"x"), QColor(Qt::red));
        // The quotes belong to the address but are written as &quot;, so there is still one link
        // and no extra attribute.
        QCOMPARE(tricky.count(QStringLiteral("<a ")), 1);
        QVERIFY(tricky.contains(QStringLiteral("&quot;onmouseover=&quot;x")));
    }

    // The start of a long body a bubble shows: at most 10 characters or 3 lines here.
    void bubbleStart_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("start"); // empty: the whole body fits
        QTest::newRow("fits") << "short"
                              << "";
        // Ten characters are still within the cap; the cut starts with the eleventh.
        QTest::newRow("exactly the cap") << "0123456789"
                                         << "";
        QTest::newRow("two line breaks") << "a\nb\nc"
                                         << "";
        // The first ten characters are "abc defg h". The cut goes back to the blank before the h,
        // so no broken word is left, and the blank itself is dropped.
        QTest::newRow("cut at a blank") << "abc defg hijk"
                                        << "abc defg…";
        // The tenth character ends a word, so nothing has to be given up.
        QTest::newRow("cut right before a blank") << "abcdefghij klm"
                                                  << "abcdefghij…";
        // The only blank within the first ten characters is the third one. Going back that far
        // would lose most of the text, so the word is cut after "i".
        QTest::newRow("no blank near the cut") << "ab cdefghijklmn"
                                               << "ab cdefghi…";
        // Only seven characters, but a fourth line: the line limit cuts by itself, before the
        // third break.
        QTest::newRow("third line break") << "a\nb\nc\nd"
                                          << "a\nb\nc…";
        // The emoji takes two UTF-16 units, the tenth and eleventh. Cutting after ten would leave
        // half of it, so the cut moves back to nine.
        QTest::newRow("surrogate pair at the cut")
            << QString(9, u'x') + QStringLiteral("😀z") << QString(9, u'x') + "…";
    }
    void bubbleStart()
    {
        QFETCH(QString, body);
        QFETCH(QString, start);
        // No value means that the body is shown whole; value_or turns that into the empty string
        // the table uses.
        const std::optional<QString> cut = SupportChat::bubbleStart(body, 10, 3);
        QCOMPARE(cut.value_or(QString()), start);
    }

    // ---- LAN proxy ----------------------------------------------------------

    void portParse_data()
    {
        QTest::addColumn<QString>("text");
        // QTest checks that each value in a row has exactly its column's type, hence the qint64
        // around the numbers.
        QTest::addColumn<qint64>("port");
        QTest::newRow("spaces around") << QStringLiteral(" 8080\t") << qint64(8080);
        QTest::newRow("plus") << QStringLiteral("+80") << qint64(80);
        // Parsing does not look at the range: -1, 0 and 70000 come back as typed, and portUsable
        // refuses them later.
        QTest::newRow("minus") << QStringLiteral("-1") << qint64(-1);
        QTest::newRow("above range") << QStringLiteral("70000") << qint64(70000);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(0);
        // Text that is no number gives the default port instead of an error.
        QTest::newRow("empty") << QString() << qint64(10809);
        QTest::newRow("letters") << QStringLiteral("abc") << qint64(10809);
        QTest::newRow("inner space") << QStringLiteral("80 80") << qint64(10809);
        // Blanks and tabs at the ends are dropped, but a line break is not and makes the text
        // invalid.
        QTest::newRow("line break") << QStringLiteral("8080\n") << qint64(10809);
        // This is 2^63, one more than a qint64 can hold; the row below is the largest value that
        // fits.
        QTest::newRow("beyond 64 bits") << QStringLiteral("9223372036854775808") << qint64(10809);
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << qint64(9223372036854775807LL);
    }
    void portParse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, port);
        QCOMPARE(LanProxy::parsePort(text), port);
    }

    void proxyPorts_data()
    {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<bool>("usable");
        // The usable ports are 1 to 65535. The rows take both ends, their neighbours outside and
        // the extremes of the type, where narrowing to fewer bits could bring a wrong number back
        // into range.
        QTest::newRow("1") << qint64(1) << true;
        QTest::newRow("default") << LanProxy::defaultPort << true;
        QTest::newRow("65535") << qint64(65535) << true;
        QTest::newRow("0") << qint64(0) << false;
        QTest::newRow("-1") << qint64(-1) << false;
        QTest::newRow("65536") << qint64(65536) << false;
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << false;
    }
    void proxyPorts()
    {
        QFETCH(qint64, port);
        QFETCH(bool, usable);
        QCOMPARE(LanProxy::portUsable(port), usable);
    }

    void proxyPasswords_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("weak");
        // Blank means nothing but whitespace; weak means fewer than ten characters once the
        // whitespace at the ends is gone. A blank password is therefore weak as well.
        QTest::newRow("empty") << QString() << true << true;
        QTest::newRow("one space") << QStringLiteral(" ") << true << true;
        QTest::newRow("tabs and breaks") << QStringLiteral("\t\n ") << true << true;
        QTest::newRow("short") << QStringLiteral("pw") << false << true;
        // Thirteen characters as typed, but nine after trimming, one short of the ten required.
        QTest::newRow("nine and spaces") << QStringLiteral("  abcdefghj  ") << false << true;
        QTest::newRow("as long as a generated one") << QStringLiteral("abcdefghjk") << false << false;
        // The password differs on each run; the row ties the length of generated passwords to the
        // limit, so shortening one without the other fails here.
        QTest::newRow("generated") << LanProxy::randomPass() << false << false;
    }
    void proxyPasswords()
    {
        QFETCH(QString, pass);
        QFETCH(bool, blank);
        QFETCH(bool, weak);
        QCOMPARE(LanProxy::passBlank(pass), blank);
        QCOMPARE(LanProxy::passWeak(pass), weak);
    }

    void generatedCredentials()
    {
        // The alphabet leaves out i, l, o, 0 and 1, which are easily misread: 23 letters and 8
        // digits make 31 characters.
        const QRegularExpression pass(QStringLiteral("^[abcdefghjkmnpqrstuvwxyz23456789]{10}$"));
        // The number after "quib" runs from 1000 to 9999, so it has four digits and no leading
        // zero.
        const QRegularExpression user(QStringLiteral("^quib[1-9][0-9]{3}$"));
        QSet<QChar> seen;
        QSet<QString> passes;
        // 400 passwords of ten characters give 4000 draws, about 129 for each of the 31
        // characters. With even draws, a missing character or a repeated password is too unlikely
        // to make the test unsteady.
        for (int i = 0; i < 400; ++i) {
            const QString p = LanProxy::randomPass();
            QVERIFY2(pass.match(p).hasMatch(), qPrintable(p));
            passes.insert(p);
            for (QChar c : p)
                seen.insert(c);
            QVERIFY(user.match(LanProxy::randomUser()).hasMatch());
        }
        QCOMPARE(passes.size(), 400);
        QCOMPARE(seen.size(), 31); // every letter of the alphabet turns up
        // The upper bound is exclusive, which lets the result serve directly as an index into
        // three items.
        for (int i = 0; i < 2000; ++i)
            QVERIFY(LanProxy::uniform(3) < 3);
    }

    void addressAndCopy()
    {
        // Without an address a placeholder stands in its place, followed by a colon and the port
        // as typed, including its leading blank.
        QCOMPARE(LanProxy::addressLine(std::nullopt, QStringLiteral(" 8080")),
                 QStringLiteral("адрес этого компьютера: 8080"));
        QCOMPARE(LanProxy::addressLine(QString(), QStringLiteral("1")),
                 QStringLiteral("адрес этого компьютера:1"));
        // Once the address is known it stands alone, without the port.
        QCOMPARE(LanProxy::addressLine(QStringLiteral("192.168.1.5"), QStringLiteral("1")),
                 QStringLiteral("192.168.1.5"));
        // Address, user and password go on lines of their own and keep their blanks, since a
        // trimmed password would be a different one.
        QCOMPARE(LanProxy::copyText(QStringLiteral("a"), QStringLiteral(" u"), QStringLiteral("p ")),
                 QStringLiteral("a\n u\np "));
    }

    void lanBlockDecoding()
    {
        // A null block counts as absent, and a key the record does not know is skipped.
        auto r = decodeJson<SettingsLan>(R"({"killSwitch":true,"lanProxy":null})");
        QVERIFY(!r.lanProxy);
        r = decodeJson<SettingsLan>(R"({"lanProxy":{"enabled":true,"port":1080,"user":"u","pass":"p"}})");
        QCOMPARE(*r.lanProxy, (LanProxyState{true, 1080, QStringLiteral("u"), QStringLiteral("p")}));
        // A block that is present must be complete: without "pass" the decoding fails instead of
        // going on with an empty password.
        QVERIFY_THROWS_EXCEPTION(
            DecodeError, decodeJson<SettingsLan>(R"({"lanProxy":{"enabled":true,"port":1,"user":"u"}})"));
        QVERIFY_THROWS_EXCEPTION(
            DecodeError,
            decodeJson<SettingsLan>(R"({"lanProxy":{"enabled":1,"port":1,"user":"u","pass":""}})"));
        // Keys are written in alphabetical order, and default-constructed strings as "" instead of
        // null. The comparison is byte by byte, so both matter.
        QCOMPARE(encodeJson(UpdateLan{LanProxyState{false, 10809, {}, {}}}),
                 QByteArray(R"({"lanProxy":{"enabled":false,"pass":"","port":10809,"user":""}})"));
    }

    // ---- doctor -------------------------------------------------------------

    void doctorRecords()
    {
        // A JSON null decodes to no report at all, which is not an error.
        QVERIFY(!decodeJson<std::optional<DoctorReport>>("null"));
        const auto report = decodeJson<DoctorReport>(
            R"({"findings":[{"name":"Сеть","ok":false,"action":""},{"name":"DNS","ok":false,"action":"dns"},{"name":"A","ok":true,"action":"x"}]})");
        // A finding can be repaired only when it failed and names an action. The first has an
        // empty action, the third has an action but is fine, so only the second qualifies.
        QVERIFY(!report.findings->at(0).repairable());
        QVERIFY(report.findings->at(1).repairable());
        QVERIFY(!report.findings->at(2).repairable());
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<DoctorReport>(R"({"findings":[{"name":"x"}]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<DoctorReport>(R"({"findings":[{"ok":true}]})"));
        // An epoch of 0 is still written out, not left off as a default.
        QCOMPARE(encodeJson(DoctorFixBody{QStringLiteral("dns"), 0}),
                 QByteArray(R"({"action":"dns","epoch":0})"));
    }

    void fixNote_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("ok");
        // A non-empty error decides first, then the fixed flag; with neither, the note says that
        // it did not help.
        QTest::newRow("nothing") << QByteArray("{}") << QStringLiteral("DNS: не помогло") << false;
        QTest::newRow("fixed, empty error")
            << QByteArray(R"({"fixed":true,"error":""})") << QStringLiteral("DNS: исправлено") << true;
        // The error outranks "fixed":true, so its text is shown and ok is false.
        QTest::newRow("error wins") << QByteArray(R"({"fixed":true,"error":"нет прав"})")
                                    << QStringLiteral("DNS: нет прав") << false;
        QTest::newRow("fixed false") << QByteArray(R"({"fixed":false})") << QStringLiteral("DNS: не помогло")
                                     << false;
    }
    void fixNote()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, note);
        QFETCH(bool, ok);
        const Doctor::Note n = Doctor::fixNote(QStringLiteral("DNS"), decodeJson<DoctorFixResult>(reply));
        QCOMPARE(n.text, note);
        QCOMPARE(n.ok, ok);
    }

    void conflict_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("conflict");
        QTest::newRow("bare 409") << QStringLiteral("Ошибка 409") << true;
        // The code is looked for anywhere in the text, so the 409 inside 14095 also counts as a
        // conflict.
        QTest::newRow("inside a number") << QStringLiteral("код 14095") << true;
        QTest::newRow("changed, capitals") << QStringLiteral("Состояние ИЗМЕНИЛОСЬ") << true;
        QTest::newRow("other") << QStringLiteral("Ошибка 500") << false;
        // Shares its first letters with the word for "changed" above but is another form, so a
        // match on the common stem would be too wide.
        QTest::newRow("changes, other form") << QStringLiteral("изменение") << false;
    }
    void conflict()
    {
        QFETCH(QString, text);
        QFETCH(bool, conflict);
        QCOMPARE(Doctor::isConflict(text), conflict);
    }
};

QUIB_TEST_MAIN(TestSupportRules)
#include "tst_supportrules.moc"
