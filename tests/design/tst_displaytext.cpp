// Texts from outside as they are shown: no boxes for control characters, no turned-around
// lines, line breaks as the text's kind asks, clean texts handed back without a copy.

#include "common/testmain.h"
#include "design/controls/displaytext.h"

#include <QTest>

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
        QTest::newRow("breaks and tab") << QStringLiteral("a\nb\r\nc\rd\te") << QStringLiteral("a b  c d e")
                                        << QStringLiteral("a\nb\nc\nd e");
        QTest::newRow("controls") << QStringLiteral("a\u0007b\u0000c\u007fd") << QStringLiteral("abcd")
                                  << QStringLiteral("abcd");
        QTest::newRow("direction marks") << QStringLiteral("x\u202Eabc\u202Cy\u2066z\u2069")
                                         << QStringLiteral("xabcyz") << QStringLiteral("xabcyz");
        QTest::newRow("only a break at the end") << QStringLiteral("abc\r") << QStringLiteral("abc ")
                                                 << QStringLiteral("abc\n");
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

    void cleanTextIsNotCopied()
    {
        const QString clean = QStringLiteral("Очень длинное название").repeated(100);
        QCOMPARE(displayableText(clean).constData(), clean.constData());
        const QString paragraphs = QStringLiteral("Первая строка\nвторая");
        QCOMPARE(displayableText(paragraphs, LineBreaks::keep).constData(), paragraphs.constData());
    }
};

QUIB_TEST_GUILESS_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
