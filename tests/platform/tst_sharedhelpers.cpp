/*
 * Checks the shared helpers for the interface language, links and QR images, and the keyed store
 * of kept values. Most tests are tables of rows fed to one function. The language tests change two
 * settings of the whole process, the application's localizations and the default locale, and
 * cleanup() puts both back after every row. QR images are judged both by their pixels and by
 * reading them back with ZXing.
 */
#include "common/testmain.h"
#include "platform/keptvalues.h"
#include "platform/sharedhelpers.h"

#include <QLocale>
#include <QTest>

#include <ZXing/ReadBarcode.h>

using OptText = std::optional<QString>;

namespace {

// ZXing wants a wider quiet zone than the one module the image carries.
std::optional<QString> decodeQr(const QImage& code)
{
    // Forty white pixels are added on each side, so the code begins at column 40 of row 40.
    QImage padded(code.width() + 80, code.height() + 80, QImage::Format_Grayscale8);
    padded.fill(Qt::white);
    // Rows are copied one at a time because the two images may have different line lengths in
    // memory. Each copy takes width() bytes, so the code image must hold one byte per pixel.
    for (int y = 0; y < code.height(); ++y)
        std::copy_n(code.constScanLine(y), code.width(), padded.scanLine(y + 40) + 40);
    // The view only points into padded, which must outlive the reading. The line length is passed
    // since QImage may pad its rows.
    const ZXing::ImageView view(padded.constBits(), padded.width(), padded.height(), ZXing::ImageFormat::Lum,
                                int(padded.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}

bool dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

} // namespace

class TestSharedHelpers : public QObject
{
    Q_OBJECT

    const QStringList m_shipped = applicationLocalizations();

private Q_SLOTS:
    // Runs after each row. Without it a row that ships English would leave the next test with an
    // English interface.
    void cleanup()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        setApplicationLocalizations(m_shipped);
    }

    void isEnglishUI_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("english");
        QTest::newRow("english, united states") << QStringList{"en-US", "en"} << true;
        QTest::newRow("plain english") << QStringList{"en"} << true;
        QTest::newRow("russian") << QStringList{"ru-RU", "ru"} << false;
        // Only the first language decides; English further down the list does not count.
        QTest::newRow("english second") << QStringList{"ru", "en"} << false;
        // The language code is matched as written, so capitals are not taken for English.
        QTest::newRow("upper case") << QStringList{"EN-US"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void isEnglishUI()
    {
        QFETCH(QStringList, languages);
        QFETCH(bool, english);
        QCOMPARE(::isEnglishUI(languages), english);
    }

    // The application's list and the user's list are set apart: only a shipped language
    // the user prefers can make the interface English.
    void preferredLocalizations_data()
    {
        QTest::addColumn<QStringList>("shipped");
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<bool>("english");
        const QStringList ru{"ru"};
        const QStringList ruEn{"ru", "en"};
        QTest::newRow("russian only, english user") << ru << QStringList{"en-US", "en"} << ru << false;
        QTest::newRow("russian only, german user") << ru << QStringList{"de-DE", "de"} << ru << false;
        QTest::newRow("russian only, C locale") << ru << QStringList{"C"} << ru << false;
        QTest::newRow("russian only, russian user") << ru << QStringList{"ru-RU", "ru"} << ru << false;
        QTest::newRow("english shipped, english user")
            << ruEn << QStringList{"en-US", "en"} << QStringList{"en"} << true;
        // German matches nothing shipped and is passed over; en-GB then settles for the plain en.
        QTest::newRow("english shipped, german then british user")
            << ruEn << QStringList{"de-DE", "en-GB"} << QStringList{"en"} << true;
        // With no match at all the answer is the first shipped language, not the user's.
        QTest::newRow("english shipped, german user") << ruEn << QStringList{"de-DE"} << ru << false;
        // Both languages match and keep the user's order, so Russian comes first and the interface
        // is not English.
        QTest::newRow("english shipped, russian then english user")
            << ruEn << QStringList{"ru-RU", "en-US"} << ruEn << false;
        // The underscore form matches the shipped en-GB, which wins over plain en and is returned
        // in the shipped spelling.
        QTest::newRow("exact region first")
            << QStringList{"ru", "en", "en-GB"} << QStringList{"en_GB"} << QStringList{"en-GB"} << true;
        QTest::newRow("nothing shipped") << QStringList{} << QStringList{"en-US"} << QStringList{} << false;
    }
    void preferredLocalizations()
    {
        QFETCH(QStringList, shipped);
        QFETCH(QStringList, user);
        QFETCH(QStringList, preferred);
        QFETCH(bool, english);
        QCOMPARE(::preferredLocalizations(shipped, user), preferred);
        QCOMPARE(::isEnglishUI(::preferredLocalizations(shipped, user)), english);
    }

    void isEnglishUIFollowsLocale_data()
    {
        QTest::addColumn<QStringList>("shipped");
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<bool>("english");
        const QStringList ru{"ru"};
        const QStringList ruEn{"ru", "en"};
        QTest::newRow("as shipped, en_US") << ru << QLocale("en_US") << false;
        QTest::newRow("as shipped, en_GB") << ru << QLocale("en_GB") << false;
        QTest::newRow("english shipped, en_GB") << ruEn << QLocale("en_GB") << true;
        QTest::newRow("english shipped, de_DE") << ruEn << QLocale("de_DE") << false;
    }
    void isEnglishUIFollowsLocale()
    {
        QFETCH(QStringList, shipped);
        QFETCH(QLocale, system);
        QFETCH(bool, english);
        // Holds for each row only because cleanup() restores the list the previous row replaced.
        QCOMPARE(applicationLocalizations(), QStringList{"ru"});
        // Read once before the change: a kept answer must not outlive it.
        ::isEnglishUI();
        setApplicationLocalizations(shipped);
        QLocale::setDefault(system);
        QCOMPARE(::isEnglishUI(), english);
        // The locale used for formatting must follow the same choice: a German system gives
        // Russian, not German.
        QCOMPARE(interfaceLocale().language(), english ? QLocale::English : QLocale::Russian);
    }

    void safeLink_data()
    {
        QTest::addColumn<OptText>("text");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << OptText("https://quib.example/notice?id=7#top") << true;
        QTest::newRow("http") << OptText("http://quib.example/") << false;
        // QUrl lower-cases the scheme when it parses, so this row fails if only the parsed scheme
        // is compared and not the text as given.
        QTest::newRow("upper-case scheme") << OptText("HTTPS://quib.example/") << false;
        QTest::newRow("mixed-case scheme") << OptText("Https://quib.example/") << false;
        QTest::newRow("mail") << OptText("mailto:help@quib.example") << false;
        QTest::newRow("no scheme") << OptText("quib.example/path") << false;
        QTest::newRow("custom scheme") << OptText("quib://open") << false;
        QTest::newRow("file") << OptText("file:///etc/passwd") << false;
        QTest::newRow("script") << OptText("javascript:alert(1)") << false;
        // Beginning with the letters https is not enough; the scheme has to be exactly that.
        QTest::newRow("https-like prefix") << OptText("https-evil://quib.example") << false;
        QTest::newRow("leading space") << OptText(" https://quib.example/") << false;
        QTest::newRow("space in host") << OptText("https://quib example/") << false;
        QTest::newRow("empty") << OptText("") << false;
        QTest::newRow("absent") << OptText() << false;
    }
    void safeLink()
    {
        QFETCH(OptText, text);
        QFETCH(bool, allowed);
        const auto url = ::safeLink(text);
        QCOMPARE(url.has_value(), allowed);
        // An allowed link comes back unchanged, query and fragment included.
        if (allowed)
            QCOMPARE(url->toString(), *text);
    }

    void legalURL_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ending");
        QTest::newRow("terms, english") << QLocale::English << "terms"
                                        << "/terms/en";
        QTest::newRow("privacy, english") << QLocale::English << "privacy"
                                          << "/privacy/en";
        QTest::newRow("terms, russian") << QLocale::Russian << "terms"
                                        << "/terms";
        QTest::newRow("privacy, russian") << QLocale::Russian << "privacy"
                                          << "/privacy";
    }
    void legalURL()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, path);
        QFETCH(QString, ending);
        // English has to be among the shipped languages, or the English locale set next would
        // still give the Russian address.
        setApplicationLocalizations({"ru", "en"});
        QLocale::setDefault(QLocale(language));
        const QUrl url = ::legalURL(path);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QVERIFY2(url.toString().endsWith(ending), qPrintable(url.toString()));
        // The language ending must be added once only.
        QVERIFY(!url.toString().endsWith("/en/en"));
    }

    void qrCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::newRow("empty") << "" << 10;
        QTest::newRow("short") << "hello" << 8;
        QTest::newRow("device link") << "https://quib.example/link?code=ABCD-1234" << 10;
        QTest::newRow("cyrillic as utf-8") << "Привет, мир" << 8;
    }
    void qrCode()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        const QImage image = ::qrCode(text, scale);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        QCOMPARE(image.width() % scale, 0);
        // The count includes one quiet module on each side, and the smallest QR code has 21
        // modules. At scale 8 that one is 184 pixels wide: 184 / 8 = 23, and 23 - 2 - 21 = 0; the
        // next size gives 27 and leaves 4.
        const int modules = image.width() / scale;
        QVERIFY((modules - 2 - 21) % 4 == 0); // versions grow by four modules
        QCOMPARE(image.devicePixelRatio(), 1.0);

        // The top-left finder: one module of quiet zone, then seven dark modules, then
        // the light separator, each exactly scale pixels wide.
        QVERIFY(!dark(image, scale - 1, scale));
        // At scale 10 the finder's top row is light at x = 9, dark from 10 to 79 and light again
        // at 80.
        QVERIFY(dark(image, scale, scale));
        QVERIFY(dark(image, 8 * scale - 1, scale));
        QVERIFY(!dark(image, 8 * scale, scale));

        QCOMPARE(decodeQr(image), OptText(text));
    }

    // A scale of zero is answered with a null image, which callers can test for.
    void qrCodeRefusesBadScale() { QVERIFY(::qrCode("x", 0).isNull()); }

    // The keyed store keeps what was used last: over its budget the value unused for the
    // longest goes first, a value is made once while kept, and one value over the whole
    // budget is still kept (alone) until the next is made.
    void keptValuesLetTheLeastRecentlyUsedGo()
    {
        // A value costs its number of characters, so the budget of 10 below can be followed by
        // counting letters.
        struct Weight
        {
            qsizetype operator()(const QString& v) const { return v.size(); }
        };
        KeptValues<int, QString, Weight> kept(10);
        QStringList made;
        // The maker notes a value only when the store really calls it, so made lists what was
        // computed, not what was asked for.
        const auto get = [&](int key, const QString& value) {
            return kept.get(key, [&] {
                made << value;
                return value;
            });
        };
        QCOMPARE(get(1, QStringLiteral("aaaa")), QStringLiteral("aaaa"));
        get(2, QStringLiteral("bbbb"));
        // This use also makes 1 more recent than 2, which decides what goes when 4 arrives.
        QCOMPARE(get(1, QStringLiteral("other")), QStringLiteral("aaaa")); // kept: not made again
        QCOMPARE(kept.cost(), 8);
        get(3, QStringLiteral("cc")); // exactly the budget
        // 4 + 4 + 2 = 10: a store filled exactly to its budget drops nothing.
        QCOMPARE(kept.size(), 3);
        get(4, QStringLiteral("d")); // 2 was used longest ago
        // The new value brings the cost to 11; dropping the four letters of 2 leaves 7, so nothing
        // else has to go.
        QVERIFY(!kept.contains(2));
        QVERIFY(kept.contains(1) && kept.contains(3) && kept.contains(4));
        QCOMPARE(kept.cost(), 7);
        get(5, QStringLiteral("eeeeeeeeeeee")); // over the budget alone
        // Twelve letters exceed the budget of 10, so all older values go and this one stays alone.
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.contains(5));
        get(2, QStringLiteral("bb"));
        // 12 + 2 is over the budget, so the oversized value leaves as soon as another is made.
        QVERIFY(!kept.contains(5));
        // Key 2 appears twice, as it was dropped and made again; "other" is missing because key 1
        // was still kept.
        QCOMPARE(made, QStringList({"aaaa", "bbbb", "cc", "d", "eeeeeeeeeeee", "bb"}));
        kept.clear();
        QCOMPARE(kept.size(), 0);
        QCOMPARE(kept.cost(), 0);
        // By count: a store of three keeps the three used last.
        KeptValues<QString, int> counted(3);
        // With no weight given each value counts as one. The second use of a leaves b the oldest,
        // so d pushes b out.
        for (const char* key : {"a", "b", "c", "a", "d"})
            counted.get(QString::fromLatin1(key), [] { return 0; });
        QVERIFY(!counted.contains(QStringLiteral("b")));
        QCOMPARE(counted.size(), 3);
    }
};

QUIB_TEST_GUILESS_MAIN(TestSharedHelpers)
#include "tst_sharedhelpers.moc"
