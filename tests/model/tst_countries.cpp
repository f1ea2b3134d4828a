/*
 * Checks how a server's name is turned into a country code, a flag, a title and a place in the
 * grouped server list. Most checks are table-driven: a slot ending in _data fills the rows, and
 * the slot of the same name without the suffix runs once per row and compares the result of one
 * call. The interface language is process-wide state that titles depend on, so it is set again
 * before every row. The grouping tests build their input from bare profiles and compare group ids,
 * then members, in order.
 */
#include "common/testmain.h"
#include "model/countries.h"
#include "model/servergroups.h"
#include "platform/sharedhelpers.h"

#include <QLocale>
#include <QTest>

using OptText = std::optional<QString>;

namespace {

const QString de = QStringLiteral("🇩🇪");
const QString nl = QStringLiteral("🇳🇱");
// Two code points, the star and the variation selector U+FE0F. Rows that use it expect both to be
// kept or stripped together.
const QString star = QStringLiteral("\u2B50\uFE0F");

// Arguments left out stay unset, which is a third state beside true and false, so the grouping
// tests also cover profiles that say nothing about ownership or privacy.
Profile server(const QString& name, std::optional<bool> own = {}, std::optional<bool> isPrivate = {})
{
    Profile p;
    p.name = name;
    p.own = own;
    p.isPrivate = isPrivate;
    return p;
}

// Keeps the group's own order, so comparing the result checks the order of servers as well as
// which ones are there.
QStringList names(const ServerGroup& g)
{
    QStringList out;
    for (const Profile& p : g.profiles)
        out << p.name;
    return out;
}

} // namespace

class TestCountries : public QObject
{
    Q_OBJECT

    // The English variants are reached only where English ships as well.
    void useLanguage(QLocale::Language language)
    {
        // The list of shipped languages and the default locale have to change together; with only
        // one of them switched, the expected titles would not match the language asked for.
        setApplicationLocalizations(language == QLocale::English ? QStringList{"ru", "en"}
                                                                 : QStringList{"ru"});
        QLocale::setDefault(
            QLocale(language, language == QLocale::English ? QLocale::UnitedStates : QLocale::Russia));
    }

private Q_SLOTS:
    // Qt Test calls this before each data row too, so an English row of plainTitle() cannot leave
    // its language behind for a later test.
    void init() { useLanguage(QLocale::Russian); }

    void isFlagScalar_data()
    {
        QTest::addColumn<uint>("scalar");
        QTest::addColumn<bool>("flag");
        // The 26 regional indicators run from 0x1F1E6 to 0x1F1FF. 0x1F1E5, just below them, has to
        // be refused, which pins the lower bound.
        QTest::newRow("regional A") << 0x1F1E6u << true;
        QTest::newRow("regional Z") << 0x1F1FFu << true;
        QTest::newRow("below regional A") << 0x1F1E5u << false;
        // The selector draws nothing by itself but must count, because the emoji rows of
        // plainFlag() and plainTitle() expect it to stay with its star.
        QTest::newRow("variation selector") << 0xFE0Fu << true;
        QTest::newRow("star emoji") << 0x2B50u << true;
        QTest::newRow("globe") << 0x1F310u << true;
        QTest::newRow("text star") << 0x2605u << false;
        QTest::newRow("latin letter") << uint('A') << false;
        QTest::newRow("space") << uint(' ') << false;
    }
    void isFlagScalar()
    {
        QFETCH(uint, scalar);
        QFETCH(bool, flag);
        // The leading :: is needed: this slot has the same name as the function under test and
        // would hide it.
        QCOMPARE(::isFlagScalar(scalar), flag);
    }

    void countryCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptText>("code");
        QTest::newRow("country prefix keeps case") << "country:nl" << OptText("nl");
        // An empty code is not the same as no code. The prefix alone gives a present but empty
        // string, while a name without a country gives an empty optional.
        QTest::newRow("country prefix alone") << "country:" << OptText("");
        // Whatever follows the prefix comes back unchanged, with no lookup and no change of case.
        QTest::newRow("country prefix unchecked") << "country:Germany" << OptText("Germany");
        QTest::newRow("flag and city") << nl + " Амстердам" << OptText("NL");
        QTest::newRow("flag alone") << de << OptText("DE");
        QTest::newRow("only first two indicators") << de + QStringLiteral("🇫🇷") << OptText("DE");
        QTest::newRow("russian name and number") << "Нидерланды 3" << OptText("NL");
        QTest::newRow("name in any case") << "РОССИЯ" << OptText("RU");
        QTest::newRow("spaces and tabs around") << " \t\u00A0Германия\t" << OptText("DE");
        // A hyphen belongs to the word, or this region could not be found. The price is the next
        // row, where country and city joined by a hyphen match nothing; a comma does end the word,
        // so the row after that gives DE.
        QTest::newRow("hyphen inside a region name") << "Гвинея-Бисау 1" << OptText("GW");
        QTest::newRow("hyphenated pair is one word") << "Германия-Франкфурт" << OptText();
        QTest::newRow("punctuation separates") << "Германия,Франкфурт" << OptText("DE");
        // One indicator makes no pair, so the search goes on to the country's name behind it.
        QTest::newRow("single indicator falls through") << QStringLiteral("🇩") + "Германия" << OptText("DE");
        QTest::newRow("latin name") << "Frankfurt 2" << OptText();
        QTest::newRow("own server id") << "own:7" << OptText();
        QTest::newRow("city that is no region") << "Москва · РФ" << OptText();
        QTest::newRow("no word") << " 12 · 3 " << OptText();
        QTest::newRow("empty") << "" << OptText();
        // Only live codes are listed, so retired ones never take a live country's name.
        QTest::newRow("russia, not the soviet union") << "Россия" << OptText("RU");
        QTest::newRow("serbia, not yugoslavia") << "Сербия 1" << OptText("RS");
    }
    void countryCode()
    {
        QFETCH(QString, name);
        QFETCH(OptText, code);
        QCOMPARE(::countryCode(name), code);
    }

    void flagOf_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("flag");
        QTest::newRow("lower case") << "de" << de;
        QTest::newRow("upper case") << "NL" << nl;
        QTest::newRow("empty") << ""
                               << "";
        // Each character moves by the distance from 'A' to regional A, 0x1F1E6 - 0x41 = 0x1F1A5.
        // So '1' (0x31) becomes 0x1F1D6, '5' becomes 0x1F1DA and '0' becomes 0x1F1D5.
        QTest::newRow("digits shift too") << "150" << QString::fromUcs4(U"\U0001F1D6\U0001F1DA\U0001F1D5");
        // Upper-casing can lengthen the text: one ß becomes SS, hence two indicators.
        QTest::newRow("full upper-casing") << "ß" << QStringLiteral("🇸🇸");
    }
    void flagOf()
    {
        QFETCH(QString, code);
        QFETCH(QString, flag);
        QCOMPARE(::flagOf(code), flag);
    }

    void plainFlag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("flag");
        QTest::newRow("russian name") << "Германия 2" << de;
        QTest::newRow("flag and city") << nl + " Амстердам" << nl;
        QTest::newRow("country selection") << "country:de" << de;
        // The empty code still counts as a country, so its empty flag is returned and the globe is
        // not used.
        QTest::newRow("empty country code") << "country:"
                                            << "";
        QTest::newRow("emoji with selector") << star + " Избранный" << star;
        QTest::newRow("nothing to show") << "Сервер X" << QStringLiteral("🌐");
        QTest::newRow("text star is no emoji") << "★ Сервер" << QStringLiteral("🌐");
    }
    void plainFlag()
    {
        QFETCH(QString, name);
        QFETCH(QString, flag);
        QCOMPARE(::plainFlag(name), flag);
    }

    void plainTitle_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Once a country is recognised, its name in the current language replaces the whole text,
        // and the number 1 is dropped.
        QTest::newRow("flag, russian UI") << false << de + " Германия 1"
                                          << "Германия";
        QTest::newRow("flag, english UI") << true << de + " Германия 1"
                                          << "Germany";
        QTest::newRow("country selection") << true << "country:nl"
                                           << "Netherlands";
        QTest::newRow("unknown code is shown as is") << false << "country:QQ"
                                                     << "QQ";
        QTest::newRow("empty code") << false << "country:"
                                    << "";
        QTest::newRow("emoji stripped") << false << star + " Мой сервер"
                                        << "Мой сервер";
        // Stripping the emoji would leave an empty title, so the name is kept whole.
        QTest::newRow("emoji alone stays") << false << star << star;
        QTest::newRow("line breaks are not trimmed") << false << "\t Home\n"
                                                     << "Home\n";
        QTest::newRow("plain name") << true << "Frankfurt"
                                    << "Frankfurt";
    }
    void plainTitle()
    {
        QFETCH(bool, english);
        QFETCH(QString, name);
        QFETCH(QString, title);
        useLanguage(english ? QLocale::English : QLocale::Russian);
        QCOMPARE(::plainTitle(name), title);
    }

    void serverGroupsOrderAndMembership()
    {
        const QList<Profile> list = {
            server(de + " Берлин"),
            server("Москва · РФ"),
            server(de + " Home", true),
            server("Германия 2"),
            server("Питер рф"),
            server("Резервный"),
            server(nl + " Амстердам", false, true),
            server("Сервер X"),
            server(nl + " Роттердам"),
            server(de + " Home", true),
        };
        const QList<ServerGroup> groups = serverGroups(list);
        QStringList ids;
        for (const ServerGroup& g : groups)
            ids << g.id;
        // Groups stand in the order of their first accepted server. The private Amsterdam comes
        // before "Сервер X" but opens no group, so NL starts only at Rotterdam and ends up last.
        // The names ending in РФ or рф and the reserve server are left out as well.
        QCOMPARE(ids, (QStringList{"country:DE", de + " Home", "Сервер X", "country:NL"}));
        // The flag in one name and the Russian word in the other lead to the same code, so both
        // land in one group.
        QCOMPARE(names(groups[0]), (QStringList{de + " Берлин", "Германия 2"}));
        // Own servers are grouped by name in spite of their German flag, and two with the same
        // name are both kept.
        QCOMPARE(groups[1].profiles.size(), 2);
        QVERIFY(groups[1].profiles[0].own.value_or(false));
        QCOMPARE(names(groups[2]), QStringList{"Сервер X"});
        QCOMPARE(names(groups[3]), QStringList{nl + " Роттердам"});
    }

    void serverGroupsEmpty()
    {
        QVERIFY(serverGroups({}).isEmpty());
        // One server for each reason to be left out: reserve, private, and the рф ending. A list
        // that is not empty can still give no groups.
        QVERIFY(serverGroups({server("Резерв"), server(de + " X", {}, true), server("Сочи · рф")}).isEmpty());
    }
};

QUIB_TEST_GUILESS_MAIN(TestCountries)
#include "tst_countries.moc"
