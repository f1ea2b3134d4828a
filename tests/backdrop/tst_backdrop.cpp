// The backdrop: rendered once per size, palette, accent and strength (never per
// frame), cross-faded on change, registered for the glass above it; its layers'
// rules; and one still per palette.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/backdrop/backdrop.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibframeclock.h"
#include "kit/virtualtime.h"
#include "platform/glassbackdrop.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Samples every seventh pixel in both directions and adds the three channel differences without
// averaging them, so the result runs from 0 to 765. Neither image may be empty, and b must be at
// least as large as a.
double meanDistance(const QImage& a, const QImage& b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
            ++n;
        }
    return sum / n;
}
} // namespace

// The first two tests show a live widget, since caching, fading and registration need one; the
// rest call the static render() and compare or save plain images.
class TestBackdrop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_time = std::make_unique<VirtualTime>(); }
    // Without this reset, the next init() would build its VirtualTime before the assignment
    // destroyed the old one, and two would overlap.
    void cleanup() { m_time.reset(); }

    void renderedOncePerLook()
    {
        Backdrop backdrop(QuibPalette::brandPalette().brand, false);
        backdrop.resize(440, 840);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        // The count is static and so shared by all backdrops; the checks below work on its growth
        // from here, after the first look has been drawn.
        const quint64 first = Backdrop::renderCount();
        // repaint() paints at once, unlike update(), which could merge the five requests into one
        // paint.
        for (int i = 0; i < 5; ++i)
            backdrop.repaint();
        QCOMPARE(Backdrop::renderCount(), first);

        // A change renders its look once and cross-fades to it with the 0.8 s spring.
        backdrop.setStrong(true);
        QCOMPARE(Backdrop::renderCount(), first + 1);
        QuibFrameClock::shared().advance(0.1);
        QVERIFY(backdrop.fade() > 0.0 && backdrop.fade() < 1.0);
        runFrames();
        QCOMPARE(backdrop.fade(), 1.0);
        QCOMPARE(Backdrop::renderCount(), first + 1);

        // Going back to a look seen before takes it from the cache.
        backdrop.setStrong(false);
        // Only orange is new here: soft brand was the starting look, so both steps that return to
        // it add nothing, and the count goes from first + 1 to first + 2.
        backdrop.setAccent(QuibPalette::brandPalette().orange);
        backdrop.setAccent(QuibPalette::brandPalette().brand);
        QCOMPARE(Backdrop::renderCount(), first + 2);

        // A new size is a new picture.
        backdrop.resize(500, 840);
        QCOMPARE(Backdrop::renderCount(), first + 3);
    }

    void glassAboveBlursIt()
    {
        Backdrop backdrop(QuibPalette::brandPalette().brand, true);
        auto* box = new QVBoxLayout(&backdrop);
        auto* card = new QuibGlassSurface(26);
        card->setFixedHeight(100);
        // The layout makes the card a child of the backdrop, which then deletes it.
        box->addWidget(card);
        backdrop.resize(440, 400);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        QVERIFY(!GlassBackdrop::under(card).pixmap.isNull());
    }

    void strongRaisesTheGlow()
    {
        const QuibPalette& pal = QuibPalette::brandPalette();
        const QSize size(220, 420);
        const QImage soft = Backdrop::render(size, pal, pal.brand, false);
        const QImage strong = Backdrop::render(size, pal, pal.brand, true);
        // The mesh's middle point carries the accent glow.
        const QPoint mid(int(0.5802 * size.width()), int(0.4610 * size.height()));
        QVERIFY(qGreen(strong.pixel(mid)) > qGreen(soft.pixel(mid)) + 8);
    }

    void noGlowNoAccent()
    {
        // A copy, so clearing the glow leaves the shared palette untouched.
        QuibPalette pal = QuibPalette::day();
        pal.glow = 0;
        const QSize size(110, 210);
        // Accent and strength both differ between the two renders, so a distance of exactly zero
        // shows that neither has an effect without glow.
        QCOMPARE(meanDistance(Backdrop::render(size, pal, pal.brand, true),
                              Backdrop::render(size, pal, pal.orange, false)),
                 0.0);
    }

    void vignetteOnlyWhenAsked()
    {
        QuibPalette pal = QuibPalette::night();
        const QSize size(440, 840);
        QuibPalette none = pal;
        none.vignette = 0;
        const QImage with = Backdrop::render(size, pal, pal.brand, false);
        const QImage without = Backdrop::render(size, none, pal.brand, false);
        // The corners are darker with the vignette; the middle (inside 120 pt) is not.
        QVERIFY(qGray(with.pixel(3, 3)) < qGray(without.pixel(3, 3)));
        // (220, 420) is the exact centre of the 440 x 840 picture.
        QCOMPARE(with.pixel(220, 420), without.pixel(220, 420));
        QVERIFY(meanDistance(with, without) > 0.5);
    }

    void stills_data()
    {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("up");
        // Gives six rows, from brand-up to day-down.
        for (const char* p : {"brand", "night", "day"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1-up").arg(p))) << QString::fromLatin1(p) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1-down").arg(p))) << QString::fromLatin1(p) << false;
        }
    }
    void stills()
    {
        QFETCH(QString, palette);
        QFETCH(bool, up);
        const QuibPalette& pal = QuibPalette::resolve(palette, true);
        // The one flag picks both accent and strength: up is strong brand, down is soft orange.
        const QImage img = Backdrop::render(QSize(440, 840), pal, up ? pal.brand : pal.orange, up);
        // Only a failed save fails this test, and save() does not create a missing folder.
        QVERIFY(img.save(
            QDir(testOutputDir())
                .filePath(QStringLiteral("kit-backdrop-%1-%2.png").arg(palette, up ? "up" : "down"))));
    }

private:
    std::unique_ptr<VirtualTime> m_time;
};

QUIB_TEST_MAIN(TestBackdrop)
#include "tst_backdrop.moc"
