// The perceptual colour walk: exact ends, a midpoint that differs from a straight blend,
// straight alpha, and opacity scaling.

#include "common/testmain.h"
#include "design/controls/colorblend.h"

#include <QTest>

class TestColorBlend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void perceptualEnds_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QColor>("expected");
        const QColor from(20, 40, 200, 100), to(250, 200, 10, 255);
        QTest::newRow("start") << 0.0 << from;
        QTest::newRow("end") << 1.0 << to;
        QTest::newRow("before start") << -0.5 << from;
        QTest::newRow("past end") << 1.5 << to;
    }

    void perceptualEnds()
    {
        QFETCH(double, t);
        QFETCH(QColor, expected);
        QCOMPARE(perceptualBlend(QColor(20, 40, 200, 100), QColor(250, 200, 10, 255), t), expected);
    }

    void perceptualMidpoint()
    {
        // OKLab lightness 0.5 is an sRGB grey near 0.389, darker than the straight 0.5.
        const QColor grey = perceptualBlend(Qt::black, Qt::white, 0.5);
        for (const float c : {grey.redF(), grey.greenF(), grey.blueF()})
            QVERIFY2(qAbs(c - 0.3886f) < 0.002f, qPrintable(QString::number(c)));

        // A colour walked to itself stays itself.
        const QColor purple(142, 68, 255);
        const QColor same = perceptualBlend(purple, purple, 0.4);
        QVERIFY(qAbs(same.red() - purple.red()) <= 1 && qAbs(same.green() - purple.green()) <= 1 &&
                qAbs(same.blue() - purple.blue()) <= 1);

        // Alpha goes straight, not through the colour space.
        QCOMPARE(qRound(perceptualBlend(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.25).alphaF() * 100),
                 25);
    }

    void opacityScalesAlpha()
    {
        QColor half(10, 20, 30);
        half.setAlphaF(0.5f);
        const QColor c = withOpacity(half, 0.5);
        QCOMPARE(c.rgb(), half.rgb());
        QCOMPARE(qRound(c.alphaF() * 100), 25);
    }
};

QUIB_TEST_GUILESS_MAIN(TestColorBlend)
#include "tst_colorblend.moc"
