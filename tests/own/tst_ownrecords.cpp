// Own-server records, the store's lookup and change rule, state texts and colours,
// the socks5:// address and the proxy's text form.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/controls/quibtheme.h"
#include "own/ownserver.h"
#include "own/ownstore.h"

#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;
Q_DECLARE_METATYPE(OwnSocks5)

namespace {

// Sets only the id, name and state, so a test that needs another field sets it on the result. Two
// calls with the same arguments give equal records, which equalListIsNotAnnounced relies on.
OwnServer server(qint64 id, const QString& name, const QString& state = QStringLiteral("ok"))
{
    OwnServer s;
    s.nodeId = id;
    s.name = name;
    s.state = state;
    return s;
}

// A left-out user or password is std::nullopt, meaning absent, while a passed QString() is present
// but empty. The equality and address cases depend on keeping the two apart.
OwnSocks5 proxy(const QString& host, qint64 port, std::optional<QString> user = std::nullopt,
                std::optional<QString> password = std::nullopt)
{
    return OwnSocks5{host, port, std::move(user), std::move(password)};
}

} // namespace

class TestOwnRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and every data row, even a failed one. The
    // store is shared by the whole process, so without it a list set by one case would be seen by
    // the next.
    void cleanup() { OwnStore::shared().setServers({}); }

    void decodesAReply()
    {
        // The first record fills the optional fields and carries an unknown key, "extra", which
        // must not make decoding fail. The second gives null for four optional fields and leaves
        // out host.
        const QByteArray body = R"({"servers":[
            {"nodeId":42,"name":"🇩🇪 Франкфурт","country":"de","host":"203.0.113.5","protocols":["VLESS","AWG"],
             "state":"connected","pinned":true,"extra":1,
             "socks":{"host":"203.0.113.5","port":1080,"user":"u","password":"p"}},
            {"nodeId":7,"name":"Дом","state":"down","protocols":null,"socks":null,"pinned":null,"country":null}]})";
        const OwnBody reply = decodeJson<OwnBody>(body);
        QCOMPARE(reply.servers.size(), 2);
        const OwnServer& a = reply.servers[0];
        QCOMPARE(a.nodeId, 42);
        QCOMPARE(a.protocols, QStringList({"VLESS", "AWG"}));
        QCOMPARE(a.pinned, true);
        QVERIFY(a.socks);
        QCOMPARE(a.socks->port, 1080);
        QCOMPARE(a.socks->password, QStringLiteral("p"));
        const OwnServer& b = reply.servers[1];
        // A null and a missing key both have to read as absent: the first four come from an
        // explicit null, host from a key that is not there.
        QVERIFY(!b.protocols && !b.socks && !b.pinned && !b.country && !b.host);
        QCOMPARE(b.state, QStringLiteral("down"));
    }

    // Each row breaks one thing, so a failing row names the rule that was lost. A single bad
    // record is enough to refuse the whole reply, and a proxy without its port refuses the record
    // around it.
    void refusesABrokenReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no servers key") << QByteArray(R"({"list":[]})");
        QTest::newRow("servers null") << QByteArray(R"({"servers":null})");
        QTest::newRow("server without state") << QByteArray(R"({"servers":[{"nodeId":1,"name":"a"}]})");
        QTest::newRow("state null") << QByteArray(R"({"servers":[{"nodeId":1,"name":"a","state":null}]})");
        QTest::newRow("nodeId as text")
            << QByteArray(R"({"servers":[{"nodeId":"1","name":"a","state":"x"}]})");
        QTest::newRow("socks without port")
            << QByteArray(R"({"servers":[{"nodeId":1,"name":"a","state":"x","socks":{"host":"h"}}]})");
        QTest::newRow("not json") << QByteArray("<html>");
    }
    void refusesABrokenReply()
    {
        QFETCH(QByteArray, body);
        // The exception type matters too: any other exception, or none, fails the row.
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<OwnBody>(body));
    }

    void equalityCoversEveryField()
    {
        OwnServer a = server(1, "a");
        a.socks = proxy("h", 1080);
        OwnServer b = a;
        QCOMPARE(a, b);
        // Equal records must hash alike or hashed containers would lose them. Nothing is asked of
        // the hashes of unequal records, since those may collide.
        QCOMPARE(qHash(a), qHash(b));
        b.pinned = false;
        QVERIFY(a != b); // absent differs from false
        // Starts again from an equal pair, so the next inequality can come only from the one field
        // changed after it.
        b = a;
        b.socks->password = QString();
        QVERIFY(a != b); // absent differs from empty
        b = a;
        b.protocols = QStringList();
        QVERIFY(a != b);
    }

    // The accepted form is a lower-case "own:" at the very start followed by a whole integer and
    // nothing else. The number may have a sign or leading zeros, but spaces on either side make
    // the profile no own server.
    void titleFor_data()
    {
        QTest::addColumn<std::optional<QString>>("profile");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("nothing") << none << none;
        QTest::newRow("country") << std::optional<QString>("country:DE") << none;
        QTest::newRow("server name") << std::optional<QString>("🇩🇪 Берлин") << none;
        QTest::newRow("own: alone") << std::optional<QString>("own:") << none;
        QTest::newRow("digits then letters") << std::optional<QString>("own:7a") << none;
        QTest::newRow("space before") << std::optional<QString>(" own:7") << none;
        QTest::newRow("space after the colon") << std::optional<QString>("own: 7") << none;
        QTest::newRow("trailing space") << std::optional<QString>("own:7 ") << none;
        QTest::newRow("upper case") << std::optional<QString>("OWN:7") << none;
        QTest::newRow("sign alone") << std::optional<QString>("own:-") << none;
        // The twenty digits exceed the largest qint64, 9223372036854775807, so the id must be
        // refused and not wrapped or clamped to some other server's.
        QTest::newRow("too large") << std::optional<QString>("own:99999999999999999999") << none;
        QTest::newRow("seven") << std::optional<QString>("own:7") << std::optional<QString>("🇳🇱 Дом");
        // Ids are compared as numbers, not as text: "007" parses to 7 and finds the record with
        // nodeId 7.
        QTest::newRow("leading zeros")
            << std::optional<QString>("own:007") << std::optional<QString>("🇳🇱 Дом");
        QTest::newRow("plus sign") << std::optional<QString>("own:+7") << std::optional<QString>("🇳🇱 Дом");
        QTest::newRow("three") << std::optional<QString>("own:3") << std::optional<QString>("Офис");
        // Well formed, but no record has id 8, so the answer is absent and not an empty title.
        QTest::newRow("not listed") << std::optional<QString>("own:8") << none;
        QTest::newRow("negative") << std::optional<QString>("own:-2") << std::optional<QString>("Минус");
    }
    void titleFor()
    {
        QFETCH(std::optional<QString>, profile);
        QFETCH(std::optional<QString>, expected);
        // Set again for each row because cleanup empties the store between rows. The expected
        // title keeps the flag, so title returns the name as stored and not the shortened display
        // name.
        OwnStore::shared().setServers({server(3, "Офис"), server(7, "🇳🇱 Дом"), server(-2, "Минус")});
        QCOMPARE(OwnStore::shared().title(profile), expected);
    }

    void firstOfTwoWithOneIdNamesIt()
    {
        // Duplicate ids are accepted by the store, and lookup takes the earlier one in list order.
        OwnStore::shared().setServers({server(5, "первый"), server(5, "второй")});
        QCOMPARE(OwnStore::shared().title(QStringLiteral("own:5")), QStringLiteral("первый"));
    }

    void equalListIsNotAnnounced()
    {
        OwnStore& store = OwnStore::shared();
        // The spy is connected before the first setServers, so going from the empty list to two
        // servers counts as the first announcement.
        QSignalSpy changed(&store, &OwnStore::serversChanged);
        store.setServers({server(1, "a"), server(2, "b")});
        QCOMPARE(changed.count(), 1);
        store.setServers({server(1, "a"), server(2, "b")});
        QCOMPARE(changed.count(), 1);
        // Only the second server's state differs, "down" against the default "ok", yet that must
        // be announced: the comparison looks at whole records, not just ids.
        store.setServers({server(1, "a"), server(2, "b", "down")});
        QCOMPARE(changed.count(), 2);
    }

    void stateTextsAndColours_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("role");
        QTest::newRow("connected") << "connected"
                                   << "Подключён"
                                   << "brand";
        QTest::newRow("down") << "down"
                              << "Не отвечает"
                              << "orange";
        // Has a text of its own but shares the hint colour with the fallback, so text and colour
        // are chosen separately.
        QTest::newRow("unavailable") << "unavailable"
                                     << "Готовится"
                                     << "hint";
        // States are matched with case: "Connected" is not "connected" and gets the fallback text
        // and colour, like the unknown and empty states below.
        QTest::newRow("capital C") << "Connected"
                                   << "Доступен"
                                   << "hint";
        QTest::newRow("other") << "ready"
                               << "Доступен"
                               << "hint";
        QTest::newRow("empty") << ""
                               << "Доступен"
                               << "hint";
    }
    void stateTextsAndColours()
    {
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QString, role);
        QCOMPARE(ownStateText(state), text);
        // The table holds a role name instead of a colour because the colour depends on the
        // palette. Running both palettes shows that ownStateColor follows the theme's current one.
        for (const QuibPalette* palette : {&QuibPalette::night(), &QuibPalette::day()}) {
            QuibTheme::shared().setPalette(*palette);
            const QColor expected = role == u"brand"    ? palette->brand
                                    : role == u"orange" ? palette->orange
                                                        : palette->hint;
            QCOMPARE(ownStateColor(state), expected);
        }
    }

    void socksAddress_data()
    {
        QTest::addColumn<OwnSocks5>("socks");
        QTest::addColumn<QString>("url");
        const std::optional<QString> none;
        QTest::newRow("no user") << proxy("203.0.113.5", 1080) << "socks5://203.0.113.5:1080";
        // Without a user, absent or empty, the password is dropped along with the "@", as the next
        // row shows too.
        QTest::newRow("password without user")
            << proxy("h.example", 1080, none, QString("secret")) << "socks5://h.example:1080";
        QTest::newRow("empty user, password")
            << proxy("h.example", 1080, QString(), QString("secret")) << "socks5://h.example:1080";
        // An empty password leaves no colon after the user, giving the same form as an absent one.
        QTest::newRow("user, empty password")
            << proxy("h.example", 1080, QString("bob"), QString()) << "socks5://bob@h.example:1080";
        QTest::newRow("user without password")
            << proxy("h.example", 9050, QString("bob")) << "socks5://bob@h.example:9050";
        QTest::newRow("user and password")
            << proxy("h.example", 1080, QString("bob"), QString("pw")) << "socks5://bob:pw@h.example:1080";
        QTest::newRow("space and at sign")
            << proxy("h", 1, QString("a b"), QString("p@ss")) << "socks5://a%20b:p%40ss@h:1";
        // Letters, digits and - . _ ~ pass through unchanged. The rest is escaped, so a colon in
        // the password becomes %3A and the only bare colon before the "@" is the separator.
        QTest::newRow("unreserved stay") << proxy("h", 1, QString("Az09-._~"), QString("x:y/z?#%+"))
                                         << "socks5://Az09-._~:x%3Ay%2Fz%3F%23%25%2B@h:1";
        // Escaping works on UTF-8 bytes, not characters: Ё is D0 81 and ж is D0 B6, so two letters
        // become four escapes.
        QTest::newRow("cyrillic user") << proxy("h", 1, QString("Ёж")) << "socks5://%D0%81%D0%B6@h:1";
        QTest::newRow("emoji password")
            << proxy("h", 1, QString("u"), QString("🔑")) << "socks5://u:%F0%9F%94%91@h:1";
        // An IPv6 host needs brackets, or its own colons would run into the one before the port. A
        // host that already has them must not get a second pair, as the last row checks.
        QTest::newRow("ipv6") << proxy("2001:db8::1", 1080) << "socks5://[2001:db8::1]:1080";
        QTest::newRow("ipv6 loopback with user")
            << proxy("::1", 1080, QString("u")) << "socks5://u@[::1]:1080";
        QTest::newRow("bracketed stays") << proxy("[2001:db8::1]", 1080) << "socks5://[2001:db8::1]:1080";
    }
    void socksAddress()
    {
        QFETCH(OwnSocks5, socks);
        QFETCH(QString, url);
        QCOMPARE(socksURL(socks), url);
    }

    void textFormHidesThePassword()
    {
        const OwnSocks5 secret = proxy("203.0.113.5", 1080, QString("bob"), QString("hunter2"));
        QCOMPARE(describe(secret), QStringLiteral("OwnSocks5(203.0.113.5:1080, user: bob, password: ***)"));
        // An absent user prints as nothing and an absent password still prints as ***, so the text
        // does not tell whether a password is set.
        QCOMPARE(describe(proxy("h", 1)), QStringLiteral("OwnSocks5(h:1, user: , password: ***)"));

        QString printed;
        // The temporary QDebug is destroyed at the end of this statement, so its text has reached
        // printed before the checks. Streaming is tested apart from describe because logging a
        // record takes this path.
        QDebug(&printed) << secret;
        QVERIFY(!printed.contains(QStringLiteral("hunter2")));
        QVERIFY(printed.contains(QStringLiteral("password: ***)")));
    }

    void flagAndDisplayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("shown");
        const std::optional<QString> none;
        QTest::newRow("flag in name") << "🇩🇪 Франкфурт" << none << "🇩🇪"
                                      << "Франкфурт";
        // A two-letter country, in any order of precedence, beats the flag in the name, but that
        // flag is still cut from the shown name.
        QTest::newRow("country wins") << "🇳🇱 Дом" << std::optional<QString>("de") << "🇩🇪"
                                      << "Дом";
        // "deu" is not a two-letter code, so it is ignored, and with no emoji in the name the
        // globe is used.
        QTest::newRow("three-letter country") << "Дача" << std::optional<QString>("deu") << "🌐"
                                              << "Дача";
        // Cutting both flags would leave an empty name, so the name is shown whole; the flag is
        // the first of the two.
        QTest::newRow("only flags") << "🇩🇪🇫🇷" << none << "🇩🇪"
                                    << "🇩🇪🇫🇷";
        // The blanks trimmed at both ends include the tab, the no-break space and the em space,
        // not only the plain one.
        QTest::newRow("tabs and no-break spaces") << "🇫🇮\t\u00a0Хельсинки \u2003" << none << "🇫🇮"
                                                  << "Хельсинки";
        // Line breaks are not among the trimmed blanks, so the one at the end survives.
        QTest::newRow("line break kept") << "🇫🇮 Два\nслова\n"
                                         << none << "🇫🇮"
                                         << "Два\nслова\n";
        // Joined emoji go or stay whole: nothing shown starts with a joiner, a selector or
        // a tag left over from one.
        QTest::newRow("plain") << "Дача у озера" << none << "🌐"
                               << "Дача у озера";
        QTest::newRow("single emoji") << "🏠 Дом" << none << "🏠"
                                      << "Дом";
        QTest::newRow("family") << "👨\u200D👩\u200D👧 Семья" << none << "👨\u200D👩\u200D👧"
                                << "Семья";
        QTest::newRow("skin tone and job")
            << "👩🏽\u200D💻 Работа" << none << "👩🏽\u200D💻"
            << "Работа";
        QTest::newRow("text-style selector") << "⭐\uFE0E Звезда" << none << "⭐\uFE0E"
                                             << "Звезда";
        // This flag is a black flag followed by invisible tag characters and a closing U+E007F.
        // All of them have to go with it, or unseen characters would begin the shown name.
        QTest::newRow("subdivision flag")
            << "🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F Эдинбург" << none
            << "🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"
            << "Эдинбург";
        // A keycap begins with an ordinary digit, so it is not taken as an emoji: the name keeps
        // it and the flag falls back to the globe.
        QTest::newRow("keycap stays") << "1\uFE0F\u20E3 Первый" << none << "🌐"
                                      << "1\uFE0F\u20E3 Первый";
        QTest::newRow("joined flag that stays") << "🏳\uFE0F\u200D🌈 Дом" << none << "🌐"
                                                << "🏳\uFE0F\u200D🌈 Дом";
        // Only an emoji at the start of the name serves as its flag; one further in is left in the
        // text.
        QTest::newRow("emoji in the middle") << "Дом 🏠 у моря" << none << "🌐"
                                             << "Дом 🏠 у моря";
        QTest::newRow("only joined emoji") << "👨\u200D👩\u200D👧" << none << "👨\u200D👩\u200D👧"
                                           << "👨\u200D👩\u200D👧";
    }
    void flagAndDisplayName()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, country);
        QFETCH(QString, flag);
        QFETCH(QString, shown);
        OwnServer s = server(1, name);
        s.country = country;
        QCOMPARE(ownFlag(s), flag);
        QCOMPARE(ownDisplayName(name), shown);
    }
};

QUIB_TEST_MAIN(TestOwnRecords)
#include "tst_ownrecords.moc"
