// Texts from outside as they are shown: no boxes for control characters, no turned-around
// lines, line breaks as the text's kind asks, clean texts handed back without a copy.

#include "common/testmain.h"
#include "design/controls/displaytext.h"

#include <QTest>
#include <QTextLayout>

// Checks two text helpers through Qt Test: displayableText, which cleans a string for showing, and
// isolatedText, which also wraps right-to-left names for use inside a sentence. Each _data slot
// fills a table, and the slot of the same name runs once per row, fetching columns by name and
// type. The isolation test also lays the finished sentence out to see where its characters land on
// screen.
class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleaned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("oneLine");
        QTest::addColumn<QString>("lines");
        QTest::newRow("clean") << QStringLiteral("Pixel 8 🇩🇪 שלום") << QStringLiteral("Pixel 8 🇩🇪 שלום")
                               << QStringLiteral("Pixel 8 🇩🇪 שלום");
        // By default each break character becomes its own space, so \r\n gives two; with
        // LineBreaks::keep the pair is a single \n. A tab is a space in both.
        QTest::newRow("breaks and tab") << QStringLiteral("a\nb\r\nc\rd\te") << QStringLiteral("a b  c d e")
                                        << QStringLiteral("a\nb\nc\nd e");
        QTest::newRow("controls") << QStringLiteral("a\u0007b\u0000c\u007fd") << QStringLiteral("abcd")
                                  << QStringLiteral("abcd");
        QTest::newRow("direction marks") << QStringLiteral("x\u202Eabc\u202Cy\u2066z\u2069")
                                         << QStringLiteral("xabcyz") << QStringLiteral("xabcyz");
        QTest::newRow("only a break at the end")
            << QStringLiteral("abc\r") << QStringLiteral("abc ") << QStringLiteral("abc\n");
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void cleaned()
    {
        QFETCH(QString, text);
        QFETCH(QString, oneLine);
        QFETCH(QString, lines);
        QCOMPARE(displayableText(text), oneLine);
        QCOMPARE(displayableText(text, LineBreaks::keep), lines);
    }

    // A name from outside inside a sentence of ours: right-to-left script is isolated and
    // the quote and question mark after it stay after it on screen; other names are left
    // as they are.
    void isolatedInSentence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("placed");
        const QChar fsi(u'\u2068'), pdi(u'\u2069');
        QTest::newRow("latin") << QStringLiteral("Pixel 8") << QStringLiteral("Pixel 8");
        QTest::newRow("cyrillic") << QStringLiteral("Ноутбук Маши") << QStringLiteral("Ноутбук Маши");
        QTest::newRow("arabic") << QStringLiteral("جهاز أحمد المحمول")
                                << fsi + QStringLiteral("جهاز أحمد المحمول") + pdi;
        QTest::newRow("hebrew after latin")
            << QStringLiteral("Pixel שלום") << fsi + QStringLiteral("Pixel שלום") + pdi;
        QTest::newRow("arabic ending in digits")
            << QStringLiteral("هاتف 2") << fsi + QStringLiteral("هاتف 2") + pdi;
        // The name's own closing mark would end the outer isolate early, so it has to go before
        // the pair is added.
        QTest::newRow("own isolate closed early")
            << QStringLiteral("جهاز\u2069!") << fsi + QStringLiteral("جهاز!") + pdi;
        // Once the override is removed, only Latin letters are left, so no isolate is added.
        QTest::newRow("override only") << QStringLiteral("\u202Eabc") << QStringLiteral("abc");
        QTest::newRow("empty") << QString() << QString();
    }
    void isolatedInSentence()
    {
        QFETCH(QString, name);
        QFETCH(QString, placed);
        QCOMPARE(isolatedText(name), placed);

        const QString before = QStringLiteral("Отвязать «");
        const QString sentence = before + isolatedText(name) + QStringLiteral("»?");
        QTextLayout layout(sentence, QFont());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to keep the sentence on one line, so that all x positions are comparable.
        line.setLineWidth(10000);
        layout.endLayout();
        // The sentence ends in »?, so for "Pixel 8" it has 10 + 7 + 2 = 19 characters, with the
        // quote at 17 and the question mark at 18.
        const int close = int(sentence.size()) - 2, mark = int(sentence.size()) - 1;
        const qreal closeX = line.cursorToX(close), markX = line.cursorToX(mark);
        QVERIFY2(markX > closeX, "the question mark is not after the closing quote");
        for (int i = int(before.size()); i < close; ++i)
            QVERIFY2(line.cursorToX(i) <= closeX + 0.5,
                     qPrintable(
                         QStringLiteral("character %1 of the name is drawn after the closing quote").arg(i)));
        // The opening quote is the last character of the prefix. For an empty name the loop above
        // checks nothing, but this still does.
        QVERIFY(line.cursorToX(int(before.size()) - 1) < closeX);
    }

    void cleanTextIsNotCopied()
    {
        const QString clean = QStringLiteral("Очень длинное название").repeated(100);
        // Equal data pointers mean a shared buffer; comparing the strings would pass for a copy
        // too.
        QCOMPARE(displayableText(clean).constData(), clean.constData());
        const QString paragraphs = QStringLiteral("Первая строка\nвторая");
        QCOMPARE(displayableText(paragraphs, LineBreaks::keep).constData(), paragraphs.constData());
    }
};

QUIB_TEST_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
