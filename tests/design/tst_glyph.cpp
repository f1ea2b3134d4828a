// Glyph names: our own images, the icon-font fallback and the names the screens use.

#include "common/testmain.h"
#include "design/controls/quibglyph.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextLayout>

namespace {
// Symbol names the source scan cannot tell from other words (a bare word returned by a
// helper, an argument on the next line of a call): kept here by hand. The scan must also
// find the rest of what it finds today, so a scanner that stops seeing names fails.
const QStringList screenSymbols = {"antenna.radiowaves.left.and.right",
                                   "app.badge.fill",
                                   "app.fill",
                                   "arrow.clockwise",
                                   "arrow.counterclockwise",
                                   "arrow.down",
                                   "arrow.down.circle",
                                   "arrow.down.to.line",
                                   "arrow.left.arrow.right",
                                   "arrow.triangle.branch",
                                   "arrow.triangle.merge",
                                   "arrow.up",
                                   "arrow.up.right",
                                   "atom",
                                   "bell",
                                   "bell.fill",
                                   "bell.slash",
                                   "bolt.badge.automatic.fill",
                                   "bolt.fill",
                                   "bubble.left.and.bubble.right.fill",
                                   "bubble.left.and.text.bubble.right",
                                   "bubble.left.and.text.bubble.right.fill",
                                   "calendar",
                                   "camera.viewfinder",
                                   "chart.bar.fill",
                                   "chart.line.uptrend.xyaxis",
                                   "checklist",
                                   "checkmark",
                                   "checkmark.circle",
                                   "checkmark.circle.fill",
                                   "checkmark.seal.fill",
                                   "checkmark.shield",
                                   "checkmark.shield.fill",
                                   "chevron.down",
                                   "chevron.left",
                                   "chevron.left.2",
                                   "chevron.left.forwardslash.chevron.right",
                                   "chevron.right",
                                   "chevron.right.2",
                                   "chevron.up.chevron.down",
                                   "circle.lefthalf.filled",
                                   "clock",
                                   "cpu.fill",
                                   "creditcard.fill",
                                   "crown.fill",
                                   "desktopcomputer",
                                   "doc.on.clipboard",
                                   "doc.on.doc",
                                   "doc.text.fill",
                                   "doc.text.magnifyingglass",
                                   "envelope.badge.fill",
                                   "envelope.fill",
                                   "exclamationmark.bubble.fill",
                                   "exclamationmark.circle.fill",
                                   "exclamationmark.shield.fill",
                                   "exclamationmark.triangle",
                                   "exclamationmark.triangle.fill",
                                   "eye",
                                   "eye.fill",
                                   "eye.slash",
                                   "eye.slash.fill",
                                   "folder",
                                   "gamecontroller",
                                   "gamecontroller.fill",
                                   "gauge.with.dots.needle.33percent",
                                   "gauge.with.dots.needle.67percent",
                                   "gearshape.fill",
                                   "gift.fill",
                                   "globe",
                                   "globe.europe.africa.fill",
                                   "hand.raised.fill",
                                   "hand.tap.fill",
                                   "hare.fill",
                                   "info.circle",
                                   "iphone",
                                   "key.fill",
                                   "ladybug.fill",
                                   "laptopcomputer",
                                   "laptopcomputer.and.iphone",
                                   "link",
                                   "list.bullet",
                                   "lock.fill",
                                   "lock.open.fill",
                                   "lock.shield.fill",
                                   "lock.trianglebadge.exclamationmark",
                                   "megaphone.fill",
                                   "message.fill",
                                   "network",
                                   "number",
                                   "number.square.fill",
                                   "paintbrush.fill",
                                   "paperplane.fill",
                                   "person.2.fill",
                                   "person.badge.plus",
                                   "person.crop.circle.fill",
                                   "person.fill",
                                   "person.fill.questionmark",
                                   "play.rectangle.fill",
                                   "plus",
                                   "point.3.connected.trianglepath.dotted",
                                   "point.3.filled.connected.trianglepath.dotted",
                                   "power",
                                   "qrcode.viewfinder",
                                   "questionmark.circle.fill",
                                   "rectangle.portrait.and.arrow.right",
                                   "safari.fill",
                                   "scissors",
                                   "server.rack",
                                   "shield.checkered",
                                   "shield.lefthalf.filled",
                                   "slider.horizontal.3",
                                   "smartphone",
                                   "square.and.arrow.down",
                                   "square.and.arrow.up",
                                   "square.grid.2x2.fill",
                                   "stethoscope",
                                   "suit.club.fill",
                                   "tag.fill",
                                   "trash",
                                   "tv",
                                   "wand.and.stars",
                                   "waveform.path.ecg",
                                   "wifi.router.fill",
                                   "xmark",
                                   "xmark.circle.fill"};

// Every symbol name the client's sources ask for, with where it was seen: a dotted
// lower-case literal anywhere ("bell.slash"), or a bare word passed on the same line to a
// call that takes a symbol (setSymbol, GlyphView, icon, ...). Host names, numbers, our own
// dotted identifiers and the folders that draw no glyph are left out.
QHash<QString, QString> sourceSymbols()
{
    // The quotes must enclose the whole name and each dot needs letters or digits on both sides,
    // so "bell.slash" is captured, while "Bolt.fill", "not_an_icon_name" and any text with a space
    // or slash are not.
    static const QRegularExpression literal(QStringLiteral("\"([a-z0-9]+(?:\\.[a-z0-9]+)*)\""));
    // The listed word has to stand directly before the bracket but may end a longer one, so
    // setSymbol( and QuibGlyph( both count. GlyphLine needs its own entry because "Glyph" is not
    // followed by a bracket there.
    static const QRegularExpression symbolCall(
        QStringLiteral("(?:[Ss]ymbol|[Gg]lyph|GlyphLine|[Ii]con|[Ss]ection)\\s*\\("));
    // Quoted numbers such as "1.5" or "2e10" fit the literal pattern as well, and "1.5" would even
    // pass for a dotted name.
    static const QRegularExpression number(QStringLiteral("^[0-9.]+(e[0-9]+)?$"));
    // The first branch takes any dotted name whose last part is two letters, as in a country
    // domain. It takes "arrow.up" too, which therefore reaches everyScreenSymbolDraws through
    // screenSymbols and not through the scan.
    static const QRegularExpression hostName(QStringLiteral("\\.[a-z]{2}$|^quib\\."));
    // Compared with the first folder below the source root only; a deeper folder with one of these
    // names is still scanned.
    const QStringList drawless = {"core", "http", "platform", "overlay", "model"};
    const QString root = QStringLiteral(QUIB_SOURCE_DIR);
    QHash<QString, QString> names;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the slash after the root, so the root must not end in one: with root
        // "/src", "/src/design/a.cpp" becomes "design/a.cpp", whose first section is "design".
        const QString relative = path.mid(root.size() + 1);
        if (drawless.contains(relative.section(u'/', 0, 0)))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Counted from 1 by the increment at the top of the loop, ahead of the skip for includes,
        // so the reported place agrees with an editor's numbering.
        int lineNo = 0;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            ++lineNo;
            // A quoted header without a folder, such as "quibglyph.h", has the shape of a dotted
            // symbol name and would be reported as one that does not resolve.
            if (line.trimmed().startsWith(u"#include"))
                continue;
            // Decided once for the whole line: on a line holding such a call, every quoted bare
            // word counts, whichever argument it is. A word on the line after the call does not.
            const bool call = symbolCall.match(line).hasMatch();
            for (auto m = literal.globalMatch(line); m.hasNext();) {
                const QString name = m.next().captured(1);
                const bool dotted = name.contains(u'.');
                // One-letter strings and numbers are dropped whether dotted or not. Both branches
                // of the host pattern contain a dot, so that test concerns dotted names only.
                if (name.size() < 2 || number.match(name).hasMatch() ||
                    (dotted && hostName.match(name).hasMatch()))
                    continue;
                // "bell.slash" is kept wherever it stands, "folder" only beside a symbol call.
                // Inserting a name again replaces its value, so the place kept is the last one the
                // iterator came to.
                if (dotted || call)
                    names.insert(name, QStringLiteral("%1:%2").arg(relative).arg(lineNo));
            }
        }
    }
    return names;
}

// The icon font turns a known ligature name into exactly one glyph.
bool isOneGlyph(const QString& text, const QFont& font)
{
    // Shapes the text without painting it. A ligature the font knows collapses into a single
    // glyph, while an unknown word is shaped letter by letter and gives several.
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Glyph runs are collected from the laid-out lines, so without a line the result would be
    // empty and every name would fail.
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // Both counts matter: glyphs taken from a substitute font arrive as separate runs, and a word
    // without a ligature is one run of many glyphs. Empty text has no run and gives false.
    return runs.size() == 1 && runs.first().glyphIndexes().size() == 1;
}

// Pixels whose alpha is above `threshold`.
int inked(const QImage& img, int threshold = 0)
{
    int n = 0;
    // The comparison is strict, so the default threshold of 0 counts every pixel that is not fully
    // transparent, down to the faintest edge.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > threshold;
    return n;
}

// Paints into a 48 by 48 square whatever the glyph's own size, then counts pixels with alpha above
// 64, so that a faint antialiased fringe alone does not pass for a drawing.
int inkedPixels(const QuibGlyph& glyph)
{
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, leftover bytes would be counted
    // as ink.
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&img);
        glyph.paint(p, QRectF(0, 0, 48, 48), Qt::black);
    }
    return inked(img, 64);
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The tests take the three ways a glyph can be drawn, own image, hand-drawn atom and
// font ligature, and check both the name lookup and the pixels that come out. The font tests rely
// on isOneGlyph, and two of them share the source scan.
class TestGlyph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        // Several names may lead to one image: both bolt names give "bolt", and the gift and the
        // people both give "crown". The row title is only a label; the lookup uses the name
        // column.
        QTest::newRow("bolt.fill") << "bolt.fill"
                                   << "bolt";
        QTest::newRow("bolt.badge") << "bolt.badge.automatic.fill"
                                    << "bolt";
        QTest::newRow("gift") << "gift.fill"
                              << "crown";
        QTest::newRow("people") << "person.2.fill"
                                << "crown";
        QTest::newRow("link") << "link"
                              << "copy";
        QTest::newRow("xmark") << "xmark"
                               << "close";
        QTest::newRow("number") << "number"
                                << "hash";
    }
    void sharedImages()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        // The lookup returns an optional, so the expected value is wrapped in one too. A name
        // without an image then differs from any suffix, even an empty one.
        QCOMPARE(QuibGlyph::imageSuffix(name), std::optional<QString>(suffix));
        const QuibGlyph g(name, 20);
        // A glyph with its own image reports a square of exactly the requested size.
        QCOMPARE(g.naturalSize(), QSizeF(20, 20));
    }

    void namesAreCaseSensitive()
    {
        // QVERIFY tests whether the optional holds a value. The first line shows that the
        // lower-case spelling resolves, so the failure of "Bolt.fill" below it comes from the
        // capital alone.
        QVERIFY(QuibGlyph::imageSuffix(QStringLiteral("bolt.fill")));
        QVERIFY(!QuibGlyph::imageSuffix(QStringLiteral("Bolt.fill")));
        QVERIFY(!QuibGlyph::imageSuffix(QStringLiteral("POWER")));
    }

    void thirtyImagesExistAndDraw()
    {
        const QStringList suffixes = {"power",  "antenna", "server",   "laptop", "crown",    "wifi",
                                      "shield", "lock",    "globe",    "hash",   "gamepad",  "warning",
                                      "list",   "bolt",    "merge",    "split",  "scissors", "eye",
                                      "gauge",  "info",    "settings", "apps",   "copy",     "layers",
                                      "tv",     "trash",   "bell",     "clock",  "close",    "logout"};
        // Duplicates collapse in a set, so a suffix typed twice would give 29 and fail here, where
        // the loop below would just check the same file twice.
        QCOMPARE(QSet<QString>(suffixes.begin(), suffixes.end()).size(), 30);
        // This looks only for the file behind each suffix; whether a name leaves ink on the page
        // is measured in everyScreenSymbolDraws.
        for (const QString& s : suffixes)
            QVERIFY2(QFile::exists(QuibGlyph::imagePath(s)), qPrintable(s));
    }

    // The filled bell (unread notices) reads apart from the plain one: it covers
    // clearly more of its square.
    void filledBellIsFilled()
    {
        // Counts the pixels more than half opaque when the glyph is as large as the image, so both
        // bells are measured on the same 2304 pixels.
        const auto covered = [](const QString& name) {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            QuibGlyph(name, 48).paint(p, QRectF(image.rect()), Qt::black);
            // The painter shares its scope with the counting loop, so it is ended by hand before
            // the pixels are read.
            p.end();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += qAlpha(image.pixel(x, y)) > 128;
            return n;
        };
        const int plain = covered(QStringLiteral("bell"));
        const int filled = covered(QStringLiteral("bell.fill"));
        // If the plain bell drew nothing, the ratio below would hold for any filled bell with a
        // single pixel.
        QVERIFY(plain > 0);
        // Asks for more than one and a half times the area without leaving integers: with 400
        // plain pixels, 600 filled ones fail (1200 against 1200) and 601 pass (1202).
        QVERIFY2(2 * filled > 3 * plain, qPrintable(QStringLiteral("%1 vs %2").arg(filled).arg(plain)));
    }

    void fallbackUsesPointEightyThreeOfTheSize()
    {
        // 20 times 0.83 is the 16.6 used below; points are 72 to the inch, so at 96 dpi the factor
        // is 0.75.
        const QuibGlyph g(QStringLiteral("chevron.right"), 20);
        // The font is only used by names without an image of their own, so the example has to be
        // one of them.
        QVERIFY(!g.hasOwnImage());
        QCOMPARE(g.fallbackFont().family(), QStringLiteral("Material Icons"));
        // 16.6 logical pixels, i.e. 12.45 pt at the reference 96 dpi.
        QVERIFY(std::abs(g.fallbackFont().pointSizeF() - 16.6 * 0.75) < 1e-9);
        QCOMPARE(g.fallbackFont().weight(), QFont::DemiBold);
    }

    void everyScreenSymbolDraws()
    {
        // Qt quietly substitutes another font for a missing family, and the ligature checks below
        // would then be measuring the wrong font.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
        const QFont iconFont = QuibGlyph(QString(), 24).fallbackFont();
        // A control for the helper: if it called any word one glyph, the ligature checks in the
        // loop would pass without proving anything.
        QVERIFY(!isOneGlyph(QStringLiteral("not_an_icon_name"), iconFont));
        QStringList names = screenSymbols;
        // The hand-kept list supplies what the scan cannot see and the scan supplies names added
        // to the sources since, so a new symbol is tested without touching the list.
        names += sourceSymbols().keys();
        names.removeDuplicates();
        for (const QString& name : names) {
            const QuibGlyph g(name, 24);
            // The atom is drawn by hand: the icon font has none.
            if (!g.hasOwnImage() && name != u"atom") {
                // Two steps can fail separately: the table may have no ligature for the name, or
                // the font may not know the ligature. The second message shows both words so the
                // two cases can be told apart.
                const QString lig = QuibGlyph::ligature(name);
                QVERIFY2(!lig.isEmpty(), qPrintable(name));
                QVERIFY2(isOneGlyph(lig, iconFont), qPrintable(name + " -> " + lig));
            }
            // Applies to all three kinds of glyph. It catches an image that exists but paints
            // blank, which the lookups above would not notice.
            QVERIFY2(inkedPixels(g) > 20, qPrintable(name));
        }
    }

    // A glyph beside a line of text fills about the text's height: its ink, not its box.
    void glyphsReadAtTheirSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        // The size column is a double and Qt Test checks the type of each streamed value, so whole
        // sizes are written with a decimal point.
        QTest::newRow("tap, pill") << "hand.tap.fill" << 14.0;
        QTest::newRow("atom, caption") << "atom" << 12.0;
        QTest::newRow("atom, row") << "atom" << 20.0;
        QTest::newRow("bell") << "bell" << 14.0;
    }
    void glyphsReadAtTheirSize()
    {
        QFETCH(QString, name);
        QFETCH(double, size);
        // The canvas is larger than any size in the rows, so the ink is measured without being cut
        // off at the edge.
        QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            QuibGlyph(name, size).paint(p, QRectF(0, 0, 48, 48), Qt::black);
        }
        // Starts as a null rectangle; uniting it with the first inked pixel gives just that pixel,
        // and each later one stretches the bounds. A blank drawing stays at 0 by 0 and fails.
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 96)
                    ink |= QRect(x, y, 1, 1);
        // At size 14 the limit is 8.4, so the ink must span at least 9 pixels both ways. A glyph
        // that is tall enough but too narrow fails as well.
        QVERIFY2(ink.height() >= 0.6 * size && ink.width() >= 0.6 * size,
                 qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
    }

    // A font glyph is drawn where a centred line of its ligature would be, in the colour
    // of each paint: shaped once, it must not keep the first paint's place, colour or size.
    void fontGlyphsDrawAsCentredText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::addColumn<QPointF>("at");
        // The three arrow rows share one ligature and differ in place or size, so anything
        // remembered from an earlier row shows up as a difference in a later one.
        QTest::newRow("arrow, whole pixels") << "arrow.down" << 12.0 << QPointF(4, 6);
        QTest::newRow("arrow, between pixels") << "arrow.down" << 12.0 << QPointF(4.25, 6.5);
        QTest::newRow("same ligature, other size") << "arrow.down" << 16.6 << QPointF(3.75, 2.3);
        QTest::newRow("shield") << "checkmark.shield.fill" << 20.0 << QPointF(1.5, 0.5);
    }
    void fontGlyphsDrawAsCentredText()
    {
        QFETCH(QString, name);
        QFETCH(double, size);
        QFETCH(QPointF, at);
        const QuibGlyph glyph(name, size);
        // Only a font glyph can be compared with drawn text; a name that gained its own image
        // would have to leave these rows.
        QVERIFY(!glyph.hasOwnImage());
        const QFont font = glyph.fallbackFont();
        const QRectF box(at, QSizeF(size, size));
        // The same glyph object is painted three times, so a colour kept from the black pass would
        // show in the second.
        for (const QColor& color : {QColor(Qt::black), QColor(255, 122, 48), QColor(40, 200, 220)}) {
            // The second image is a copy to give it the same size and format, which image equality
            // depends on. Each gets its own pixels once it is filled.
            QImage drawn(40, 40, QImage::Format_ARGB32_Premultiplied), text = drawn;
            drawn.fill(Qt::transparent);
            text.fill(Qt::transparent);
            {
                QPainter p(&drawn);
                glyph.paint(p, box, color);
            }
            {
                QPainter p(&text);
                p.setFont(font);
                p.setPen(color);
                // The reference: Qt's own centred text, with the glyph's font, in the same box.
                p.drawText(box, Qt::AlignCenter, QuibGlyph::ligature(name));
            }
            // Two blank images would be equal, so the reference must have left some ink.
            QVERIFY(inked(text) > 0);
            // Every pixel has to match, antialiased edges included; there is no tolerance, so even
            // a shift by part of a pixel fails.
            QVERIFY2(drawn == text, qPrintable(color.name()));
        }
    }

    // Every symbol name used anywhere in the sources resolves in the glyph table: one of our
    // images, the hand-drawn atom, or a ligature the icon font draws as one glyph.
    void everySourceSymbolResolves()
    {
        const QHash<QString, QString> scanned = sourceSymbols();
        // These names must turn up in the scan. A scanner that found nothing would leave the list
        // of unresolved names empty, and the test would pass.
        const QStringList dottedFound = {"laptopcomputer.and.iphone", "arrow.down.circle",
                                         "checkmark.circle.fill"};
        for (const QString& name : dottedFound)
            QVERIFY2(scanned.contains(name), qPrintable(name));
        // "folder" has no dot, so it can only have come in through the symbol-call rule; this
        // guards that half of the scan.
        QVERIFY2(scanned.contains(QStringLiteral("folder")), "a bare word passed to setSymbol");
        const QFont iconFont = QuibGlyph(QString(), 24).fallbackFont();
        QStringList unresolved;
        for (auto it = scanned.cbegin(); it != scanned.cend(); ++it) {
            const QString& name = it.key();
            // Neither the atom nor a name with its own image needs a ligature.
            if (name == u"atom" || QuibGlyph::imageSuffix(name))
                continue;
            const QString lig = QuibGlyph::ligature(name);
            // Failures are gathered with their places and reported together, so one run shows
            // every name to mend.
            if (lig.isEmpty() || !isOneGlyph(lig, iconFont))
                unresolved << QStringLiteral("%1 (%2)").arg(name, it.value());
        }
        // A QHash has no fixed order; sorting keeps the message the same from run to run.
        unresolved.sort();
        QVERIFY2(unresolved.isEmpty(), qPrintable(unresolved.join(QStringLiteral(", "))));
    }

    void unknownNameDrawsNothing()
    {
        // The name has the form of a real symbol but no entry anywhere. Painting it must still
        // return normally and leave no pixel above the helper's alpha limit.
        QCOMPARE(inkedPixels(QuibGlyph(QStringLiteral("no.such.symbol"), 24)), 0);
    }
};

QUIB_TEST_MAIN(TestGlyph)
#include "tst_glyph.moc"
