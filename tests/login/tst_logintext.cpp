// The pure rules of the login screens: e-mail addresses, trimming, the code filter and
// the QR login's pace.

#include "common/testmain.h"
#include "login/logintext.h"

#include <QTest>

using OptInt = std::optional<qint64>;
// Qt Test passes row values through the meta-type system, so the optional is declared to it before
// pollPeriod_data() uses it as a column type.
Q_DECLARE_METATYPE(OptInt)

class TestLoginText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "me@mail.ru" << true;
        QTest::newRow("spaces around") << "  me@mail.ru  " << true;
        // Trimming covers more than ASCII: a tab and U+00A0 in front, U+3000 and a tab behind all
        // go before the address is judged.
        QTest::newRow("tabs and nbsp around") << "\t\u00a0me@mail.ru\u3000\t" << true;
        QTest::newRow("several dots after @") << "a.b@x.y.example.com" << true;
        QTest::newRow("long tld") << "me@mail.museum" << true;
        // Cyrillic letters are fine in the name and the host; only the part after the last dot
        // must be Latin, which is why the "Cyrillic tld" row below fails.
        QTest::newRow("Cyrillic name, Latin tld") << "почта@пример.com" << true;
        QTest::newRow("one-letter tld") << "me@mail.r" << false;
        QTest::newRow("digit in tld") << "me@mail.r1" << false;
        QTest::newRow("Cyrillic tld") << "me@почта.рф" << false;
        QTest::newRow("Greek tld") << "me@mail.ελ" << false;
        QTest::newRow("two at signs") << "me@@mail.ru" << false;
        QTest::newRow("at inside host") << "me@ma@il.ru" << false;
        QTest::newRow("no at") << "mail.ru" << false;
        QTest::newRow("space inside") << "m e@mail.ru" << false;
        QTest::newRow("nbsp inside") << "me@mail\u00a0x.ru" << false;
        QTest::newRow("nothing between @ and dot") << "me@.ru" << false;
        QTest::newRow("nothing before @") << "@mail.ru" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only spaces") << "   " << false;
        // Line breaks are not trimmed: one inside breaks the address.
        QTest::newRow("line break inside") << "me@mail\n.ru" << false;
        QTest::newRow("line break before") << "\nme@mail.ru" << false;
    }
    void isEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The leading :: is needed: inside the class, the test slot of the same name hides the
        // free function.
        QCOMPARE(::isEmail(text), valid);
    }

    void trimSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("spaces and tabs") << " \t me@mail.ru \t "
                                         << "me@mail.ru";
        QTest::newRow("unicode spaces") << "\u2003\u00a0me\u202f"
                                        << "me";
        // The line breaks stand at both ends and are not trimmed, so they also shield the spaces
        // next to them: the text comes back unchanged.
        QTest::newRow("line breaks stay") << "\n me \n"
                                          << "\n me \n";
        QTest::newRow("inner spaces stay") << " a b "
                                           << "a b";
        QTest::newRow("empty") << ""
                               << "";
    }
    void trimSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(::trimSpaces(text), trimmed);
    }

    void numericCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("six digits") << "123456"
                                    << "123456";
        QTest::newRow("pasted with a space") << "123 456"
                                             << "123456";
        // Digits past the sixth are dropped from the end, so 7 and 8 go and the typed start is
        // kept.
        QTest::newRow("eight digits") << "12345678"
                                      << "123456";
        QTest::newRow("letters mixed in") << "a1b2-c3"
                                          << "123";
        QTest::newRow("only letters") << "abc"
                                      << "";
        // Seven digits go in and six come out, still in their own script: the filter shortens but
        // does not convert to Latin digits.
        QTest::newRow("Arabic-Indic digits") << "١٢٣٤٥٦٧"
                                             << "١٢٣٤٥٦";
        QTest::newRow("Devanagari and Latin") << "१2३4"
                                              << "१2३4";
        // Numeric characters that are not decimal digits pass too; only the letter x is removed.
        QTest::newRow("fraction and circled") << "½①x"
                                              << "½①";
        // The Roman twelve is one code point, so it takes one of the six places, not two.
        QTest::newRow("Roman numeral") << "Ⅻ9"
                                       << "Ⅻ9";
        // Outside the BMP: counted by code point, not by UTF-16 unit.
        QTest::newRow("mathematical digits") << "𝟙𝟚𝟛𝟜𝟝𝟞𝟟"
                                             << "𝟙𝟚𝟛𝟜𝟝𝟞";
        QTest::newRow("full-width with spaces") << "１２３ ４５６"
                                                << "１２３４５６";
        QTest::newRow("new lines pasted") << "12\n34\r\n56"
                                          << "123456";
    }
    void numericCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(::numericCode(typed), kept);
        // Measured in code points, because QString::size() counts UTF-16 units: the mathematical
        // digits row keeps six characters but has a size of 12.
        QVERIFY(::codePoints(::numericCode(typed)).size() <= 6);
    }

    void codePointsSplitPairs()
    {
        // The middle digit takes a surrogate pair, so this string is four UTF-16 units long yet
        // must split into three whole characters.
        const QStringList points = ::codePoints(QStringLiteral("1𝟚3"));
        QCOMPARE(points, (QStringList{"1", "𝟚", "3"}));
    }

    void pollPeriod_data()
    {
        QTest::addColumn<OptInt>("interval");
        QTest::addColumn<qint64>("seconds");
        // A missing interval and a too small one differ: nothing named gives 5 s, while 2, 0 or -4
        // is raised to the 3 s floor.
        QTest::newRow("missing") << OptInt() << qint64(5);
        QTest::newRow("negative") << OptInt(-4) << qint64(3);
        QTest::newRow("0") << OptInt(0) << qint64(3);
        QTest::newRow("1") << OptInt(1) << qint64(3);
        QTest::newRow("2") << OptInt(2) << qint64(3);
        QTest::newRow("3") << OptInt(3) << qint64(3);
        QTest::newRow("4") << OptInt(4) << qint64(4);
        QTest::newRow("10") << OptInt(10) << qint64(10);
        // Beyond any timer: held at a day.
        QTest::newRow("huge") << OptInt(std::numeric_limits<qint64>::max()) << qint64(86400);
    }
    void pollPeriod()
    {
        QFETCH(OptInt, interval);
        QFETCH(qint64, seconds);
        QCOMPARE(qrPollPeriod(interval).count(), seconds);
    }

    void lifetime()
    {
        // Without a named lifetime a code lives 600 s. Unlike the poll period, a named one has no
        // floor: 0 and -5 come back as they are, and the polling loop has to cope with them.
        QCOMPARE(qrLifetime(std::nullopt).count(), 600);
        QCOMPARE(qrLifetime(45).count(), 45);
        QCOMPARE(qrLifetime(0).count(), 0);
        QCOMPARE(qrLifetime(-5).count(), -5);
        // A huge lifetime must be cut down far enough that turning the seconds into milliseconds,
        // a factor of 1000, still fits into qint64.
        QVERIFY(qrLifetime(std::numeric_limits<qint64>::max()).count() <
                std::numeric_limits<qint64>::max() / 1000);
    }
};

QUIB_TEST_APPLESS_MAIN(TestLoginText)
#include "tst_logintext.moc"
