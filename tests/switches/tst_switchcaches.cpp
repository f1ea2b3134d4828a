// The rocker keeps its still layers (glow and track, outline, knob) as images and
// repaints only the band and the arc while it waits. These tests catch a kept layer that
// goes stale: after a change of palette, accent, state, zoom or reduced graphics, the
// switch that had its layers kept draws what a freshly made one draws.
#include "common/fixtures.h"
#include "common/testmain.h"
#include "switches/classiclayers.h"
#include "switches/classicswitch.h"
#include "switches/hoodiefigure.h"
#include "switches/layercache.h"
#include "switches/shimmer.h"
#include "switches/slidetoprotect.h"
#include "switches/smoothscale.h"
#include "switches/stylepaint.h"
#include "switches/vaultdial.h"
#include "switchfixture.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTest>

namespace {
QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The largest difference of one channel between two images of the same size.
int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst =
                std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

// How many pixels of two images of the same size differ.
int pixelsApart(const QImage& a, const QImage& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
}

// One field of a layer's key, changed.
template <typename Key> struct FieldChange
{
    const char* field;
    std::function<void(Key&)> change;
    bool drawn = true; // false for what names the widget's backdrop, which the glass reads itself
};

// Keeps the layer of `base`, then changes each field in turn: every change must make the
// layer again, the kept layer must show what the changed key draws straight, and that
// drawing must differ from the old one (the layer is drawn from its key, not from elsewhere).
template <typename Key>
void everyFieldMakesANewLayer(const Key& base, const std::vector<FieldChange<Key>>& changes,
                              const std::function<void(QPainter&, const Key&)>& draw)
{
    QWidget host;
    host.resize(390, 220);
    const auto frame = [&](LayerCache<Key>& cache, const Key& key) {
        QImage img(host.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        cache.paint(p, &host, key, draw);
        p.end();
        return img;
    };
    LayerCache<Key> first;
    const QImage before = frame(first, base);
    for (const auto& [field, change, drawn] : changes) {
        LayerCache<Key> cache;
        frame(cache, base);
        frame(cache, base);
        QCOMPARE(cache.renders(), 1);
        Key next = base;
        change(next);
        QVERIFY2(!(next == base), field);
        frame(cache, next);
        const QImage kept = frame(cache, next);
        QVERIFY2(cache.renders() == 2, field);
        LayerCache<Key> fresh;
        const QImage straight = frame(fresh, next);
        QVERIFY2(maxDifference(kept, straight) <= 3, field);
        if (drawn)
            QVERIFY2(maxDifference(before, straight) > 8, field);
    }
}

// Collects the regions a widget is asked to paint.
class RegionSpy : public QObject
{
public:
    explicit RegionSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};
// What a switch is given after one named change: palette, accent, on, zoom, lite (reduced
// graphics) or pending.
struct Changed
{
    SwitchState state;
    double zoom = 1.0;
};
Changed applyChange(SwitchFixture& fx, const QString& change, bool pending)
{
    Changed c{fx.state(false, pending)};
    if (change == u"palette") {
        QuibTheme::shared().setPalette(QuibPalette::day());
        c.state = fx.state(false, pending);
    } else if (change == u"accent") {
        c.state.accent = QColor(40, 120, 250);
    } else if (change == u"on") {
        c.state = fx.state(true, pending);
    } else if (change == u"zoom") {
        c.zoom = 0.8;
    } else if (change == u"lite") {
        LiteGraphics::shared().setValue(true);
    } else if (change == u"pending") {
        c.state = fx.state(false, !pending);
    }
    return c;
}
} // namespace

class TestSwitchCaches : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptLayerRedrawsOnlyForANewKey()
    {
        QWidget host;
        host.resize(40, 30);
        struct Square
        {
            QColor color;
            bool operator==(const Square&) const = default;
        };
        LayerCache<Square> cache;
        int draws = 0;
        const auto draw = [&](QPainter& q, const Square& s) {
            ++draws;
            q.fillRect(QRect(5, 5, 10, 10), s.color);
        };
        QImage target(host.size(), QImage::Format_ARGB32_Premultiplied);
        const auto frame = [&](const QColor& color) {
            target.fill(Qt::transparent);
            QPainter p(&target);
            cache.paint(p, &host, {color}, draw);
        };
        frame(Qt::red);
        QCOMPARE(draws, 1); // the first frame of a key draws straight through
        QVERIFY(!cache.kept());
        frame(Qt::red);
        QCOMPARE(draws, 2); // the second one keeps it
        QVERIFY(cache.kept());
        frame(Qt::red);
        frame(Qt::red);
        QCOMPARE(draws, 2);
        QCOMPARE(cache.renders(), 1);
        QCOMPARE(target.pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(target.pixelColor(20, 20).alpha(), 0);
        // A new key is drawn again, never copied from the old image.
        frame(Qt::blue);
        QCOMPARE(draws, 3);
        QCOMPARE(target.pixelColor(8, 8), QColor(Qt::blue));
        frame(Qt::blue);
        QCOMPARE(target.pixelColor(8, 8), QColor(Qt::blue));
        // The same key at another transform is another layer.
        target.fill(Qt::transparent);
        {
            QPainter p(&target);
            p.translate(10, 0);
            cache.paint(p, &host, {Qt::blue}, draw);
        }
        QCOMPARE(target.pixelColor(18, 8), QColor(Qt::blue));
        QCOMPARE(target.pixelColor(8, 8).alpha(), 0);
    }

    // The rocker's layers are named by everything they are drawn from: a change of any
    // one value makes the layer again, and it shows the new value.
    void everyFieldOfTheRockersLayersCounts()
    {
        SwitchFixture fx;
        const QRectF track(44, 44, 300, 132);
        const ClassicLayers::Below below{track,
                                         {QColor(255, 120, 0, 90), 22, 6},
                                         {QColor(40, 200, 120, 140), 30, 8},
                                         QColor(20, 30, 40),
                                         QColor(60, 70, 80)};
        everyFieldMakesANewLayer<ClassicLayers::Below>(
            below,
            {{"track", [](auto& k) { k.track.translate(6, 3); }},
             {"off colour", [](auto& k) { k.off.color = QColor(0, 120, 255, 90); }},
             {"off radius", [](auto& k) { k.off.radius = 12; }},
             {"off drop", [](auto& k) { k.off.down = 14; }},
             {"on colour", [](auto& k) { k.on.color = QColor(200, 40, 120, 140); }},
             {"on radius", [](auto& k) { k.on.radius = 10; }},
             {"on drop", [](auto& k) { k.on.down = 0; }},
             {"fill from", [](auto& k) { k.from = QColor(200, 30, 40); }},
             {"fill to", [](auto& k) { k.to = QColor(60, 170, 80); }}},
            [](QPainter& q, const ClassicLayers::Below& k) { ClassicLayers::paint(q, k); });

        everyFieldMakesANewLayer<ClassicLayers::Edge>(
            {track, {QColor(255, 255, 255, 60), 1.5}},
            {{"track", [](auto& k) { k.track.adjust(0, 0, -20, 0); }},
             {"colour", [](auto& k) { k.edge.color = QColor(255, 120, 0, 200); }},
             {"width", [](auto& k) { k.edge.width = 4; }}},
            [](QPainter& q, const ClassicLayers::Edge& k) { ClassicLayers::paint(q, k); });

        QWidget glassHost;
        const ClassicLayers::Knob knob{QRectF(53, 53, 114, 114),
                                       40,
                                       QColor(255, 140, 0),
                                       QuibPalette::day(),
                                       ClassicLook(),
                                       0,
                                       QRectF()};
        everyFieldMakesANewLayer<ClassicLayers::Knob>(
            knob,
            {{"disc", [](auto& k) { k.disc.translate(40, 0); }},
             {"symbol", [](auto& k) { k.symbol = 52; }},
             {"accent", [](auto& k) { k.accent = QColor(40, 120, 250); }},
             {"palette", [](auto& k) { k.palette = QuibPalette::night(); }},
             {"look", [](auto& k) { k.look.knobShadowOpacity = 0.5; }},
             {"backdrop", [](auto& k) { k.backdrop = 7; }, false},
             {"backdrop part", [](auto& k) { k.backdropSource = QRectF(0, 0, 10, 10); }, false}},
            [&](QPainter& q, const ClassicLayers::Knob& k) { ClassicLayers::paint(q, &glassHost, k); });
    }

    void keptLayersFollowEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pending");
        // The arc's turn starts when pending starts, so only its end is compared.
        QTest::addRow("pending ends") << QStringLiteral("pending") << true;
        for (const bool pending : {false, true}) {
            const char* p = pending ? " pending" : "";
            for (const char* change : {"palette", "accent", "on", "zoom", "lite"})
                QTest::addRow("%s%s", change, p) << QString::fromLatin1(change) << pending;
        }
    }
    void keptLayersFollowEveryChange()
    {
        QFETCH(QString, change);
        QFETCH(bool, pending);
        SwitchFixture fx;
        ClassicSwitch kept(fx.state(false, pending));
        kept.resize(kept.sizeHint());
        fx.run(1.0);
        render(kept);
        render(kept); // the still layers are kept from here on

        const auto [next, zoom] = applyChange(fx, change, pending);
        kept.setState(next);
        kept.setZoom(zoom);
        kept.resize(kept.sizeHint());
        fx.run(2.0);
        render(kept);
        render(kept);

        ClassicSwitch fresh(next);
        fresh.setZoom(zoom);
        fresh.resize(fresh.sizeHint());
        fx.run(2.0); // the same clock time for both: band and arc stand where they stood
        const QImage straight = render(fresh);
        const QImage again = render(kept);
        LiteGraphics::shared().setValue(false);
        QCOMPARE(again.size(), straight.size());
        // Kept layers are copied, not drawn: rounding may differ by a step or two.
        QVERIFY2(maxDifference(again, straight) <= 3,
                 qPrintable(QString::number(maxDifference(again, straight))));
    }

    // The dial keeps its housing and its knob as images: the knob must follow the accent,
    // the lock's state and the zoom. Only the knob is compared (the face turns on a change).
    void dialKnobFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"accent", "on", "zoom"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void dialKnobFollowsEveryChange()
    {
        QFETCH(QString, change);
        SwitchFixture fx;
        VaultDial kept(fx.state(false));
        kept.resize(kept.sizeHint());
        fx.run(1.0);
        render(kept);
        const QPoint was = kept.toWidget(kept.frameRect().center()).toPoint();
        const QImage before = render(kept).copy(QRect(was - QPoint(30, 30), QSize(60, 60)));

        const auto [next, zoom] = applyChange(fx, change, false);
        kept.setState(next);
        kept.setZoom(zoom);
        kept.resize(kept.sizeHint());
        fx.run(3.0);
        render(kept);
        render(kept);

        VaultDial fresh(next);
        fresh.setZoom(zoom);
        fresh.resize(fresh.sizeHint());
        const QPoint centre = fresh.toWidget(fresh.frameRect().center()).toPoint();
        const QRect knob(centre - QPoint(30, 30), QSize(60, 60));
        const QImage straight = render(fresh).copy(knob);
        const QImage again = render(kept).copy(knob);
        if (change != u"zoom")
            QVERIFY(maxDifference(before, straight) > 20);
        QVERIFY2(maxDifference(again, straight) <= 3,
                 qPrintable(QString::number(maxDifference(again, straight))));
    }

    // The slider keeps its track while only its label's ink moves; the track must follow
    // the palette, the accent and the state.
    void sliderTrackFollowsEveryChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char* change : {"palette", "accent", "on"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void sliderTrackFollowsEveryChange()
    {
        QFETCH(QString, change);
        SwitchFixture fx;
        SlideToProtect kept(fx.state(false));
        kept.resize(kept.sizeHint());
        render(kept);
        const QImage before = render(kept);

        const SwitchState next = applyChange(fx, change, false).state;
        kept.setState(next);
        fx.run(2.0);
        render(kept);
        const QImage again = render(kept);

        SlideToProtect fresh(next);
        fresh.resize(fresh.sizeHint());
        const QImage straight = render(fresh);
        QVERIFY(maxDifference(before, straight) > 20);
        QVERIFY2(maxDifference(again, straight) <= 3,
                 qPrintable(QString::number(maxDifference(again, straight))));
    }

    void waitingRepaintsOnlyTheBandAndTheArc()
    {
        SwitchFixture fx;
        ClassicSwitch sw(fx.state(false, true));
        sw.resize(sw.sizeHint());
        sw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sw));
        fx.run(3.0); // the knob has reached the middle
        QCoreApplication::processEvents();
        RegionSpy spy(&sw);
        fx.run(1.0 / 60);
        QTRY_VERIFY(spy.paints > 0);
        const QRect all = sw.rect();
        const QRect box = spy.painted.boundingRect();
        QVERIFY2(double(box.width()) * box.height() < 0.7 * all.width() * all.height(),
                 qPrintable(QStringLiteral("%1x%2 of %3x%4")
                                .arg(box.width())
                                .arg(box.height())
                                .arg(all.width())
                                .arg(all.height())));
        // The arc around the knob in the middle is in it.
        QVERIFY(spy.painted.contains(sw.rect().center()));
        // A change of state repaints everything again.
        spy.painted = QRegion();
        sw.setState(fx.state(true, false));
        fx.run(1.0 / 60);
        QTRY_VERIFY(spy.painted.boundingRect() == all);
    }

    // The breathing figure is drawn as its halo and the figure over it, each scaled from
    // a kept image: it shows what the still figure scaled smoothly about its bottom
    // centre shows, and each frame repaints all that it covers.
    void breathingFigureIsTheStillOneScaled_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("seconds");
        QTest::newRow("off, rising") << false << 0.3;
        QTest::newRow("off, fullest") << false << 0.55;
        QTest::newRow("on, fullest") << true << 0.55;
        QTest::newRow("on, falling") << true << 0.8;
    }
    void breathingFigureIsTheStillOneScaled()
    {
        QFETCH(bool, on);
        QFETCH(double, seconds);
        SwitchFixture fx;
        HoodieFigure figure(fx.state(on));
        figure.setBlinkWaits([] { return 100.0; });
        figure.resize(figure.sizeHint());
        RegionSpy spy(&figure);
        figure.show();
        QVERIFY(QTest::qWaitForWindowExposed(&figure));
        QTRY_VERIFY(spy.paints > 0);
        QCoreApplication::processEvents(); // the paints of showing it
        const QImage still = render(figure);
        spy.paints = 0;
        spy.painted = QRegion();
        figure.setState(fx.state(on, true));
        fx.run(seconds);
        QTRY_VERIFY(spy.paints > 0);
        const QRegion repainted = spy.painted;
        const double s = figure.breathScale();
        QVERIFY(s > 1.01);
        const QImage breathing = render(figure);

        QImage expected(figure.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QPointF base =
                figure.toWidget(QPointF(figure.frameRect().center().x(), figure.frameRect().bottom()));
            p.translate(base);
            p.scale(s, s);
            p.translate(-base);
            p.drawImage(QPointF(), still);
        }
        QVERIFY(maxDifference(still, breathing) > 40);
        // The halo's samples may round a level or two apart, edges over it a level more.
        const int worst = maxDifference(expected, breathing), apart = pixelsApart(expected, breathing, 1);
        QVERIFY2(worst <= 3 && apart < breathing.width() * breathing.height() / 40,
                 qPrintable(QStringLiteral("%1 pixels apart, by up to %2").arg(apart).arg(worst)));
        for (int y = 0; y < still.height(); ++y)
            for (int x = 0; x < still.width(); ++x)
                if ((qAlpha(still.pixel(x, y)) > 0 || qAlpha(breathing.pixel(x, y)) > 0) &&
                    !repainted.contains(QPoint(x, y)))
                    QFAIL(qPrintable(
                        QStringLiteral("(%1, %2) is drawn outside the repainted region").arg(x).arg(y)));
    }

    // The band is filled in slices so that the rasteriser keeps each fill on this thread;
    // the slices must leave the pixels as one fill of the whole band leaves them (the
    // gradient may round a channel of a pixel or two one level apart), wherever the track lies
    // on the device and however its edges fall between pixels.
    void bandSlicesDrawAsOneFill_data()
    {
        QTest::addColumn<QRectF>("track");
        QTest::addColumn<double>("shift");
        QTest::addColumn<double>("offset"); // where the band's leading edge is, of the width
        QTest::newRow("whole pixels") << QRectF(6, 4, 280, 120) << 0.0 << 0.1;
        QTest::newRow("edges between pixels") << QRectF(6.5, 4.25, 280, 119.5) << 0.0 << 0.4;
        QTest::newRow("moved on the device") << QRectF(6.5, 4.5, 280, 120) << 7.0 << 0.25;
        QTest::newRow("moved by part of a row") << QRectF(6.5, 4.5, 280, 120) << 2.5 << 0.6;
    }
    void bandSlicesDrawAsOneFill()
    {
        QFETCH(QRectF, track);
        QFETCH(double, shift);
        QFETCH(double, offset);
        SwitchFixture f;
        Shimmer shimmer([] {});
        shimmer.setActive(true);
        QuibFrameClock& clock = QuibFrameClock::shared();
        for (int step = 0; step < 600 && std::abs(Shimmer::bandOffset(clock.now()) - offset) > 0.02; ++step)
            clock.advance(1.0 / 240);
        QVERIFY(std::abs(Shimmer::bandOffset(clock.now()) - offset) <= 0.02);
        QPainterPath capsule;
        capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
        const auto paint = [&](const std::function<void(QPainter&)>& fill) {
            QImage img(300, 140, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(30, 120, 60));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(0, shift);
            p.setClipPath(capsule);
            p.setOpacity(0.8);
            fill(p);
            return img;
        };
        const ShimmerLook look;
        const double x = track.left() + Shimmer::bandOffset(clock.now()) * track.width();
        const QRectF band(x, track.top(), look.bandWidth * track.width(), track.height());
        QLinearGradient g(band.topLeft(), band.topRight());
        g.setColorAt(0, QColor(255, 255, 255, 0));
        g.setColorAt(0.5, QColor(255, 255, 255, int(std::lround(255 * look.peakOpacity))));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        const QImage sliced = paint([&](QPainter& p) { shimmer.paint(p, track); });
        const QImage whole = paint([&](QPainter& p) { p.fillRect(band.intersected(track), g); });
        QVERIFY(sliced != paint([](QPainter&) {}));
        const int apart = pixelsApart(sliced, whole);
        QVERIFY2(
            apart <= 4 && maxDifference(sliced, whole) <= 1,
            qPrintable(
                QStringLiteral("%1 pixels apart, by up to %2").arg(apart).arg(maxDifference(sliced, whole))));
    }

    // A dial's face turns on every frame while it spins, a figure grows and shrinks while
    // it breathes: drawn in bands of rows without edge smoothing, and with the image's
    // outline only over the columns in use. Its border is clear, so the pixels are those
    // of one smoothed draw: no row twice (a seam), none left out, no edge column cut off.
    void turnedImageDrawsAsOneSmoothDraw_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("quarter turn") << QRectF(30, 40, 124, 124) << 90.0 << 1.0 << false;
        QTest::newRow("odd angle") << QRectF(30, 40, 124, 124) << 17.3 << 1.0 << false;
        QTest::newRow("between pixels") << QRectF(30.5, 39.25, 124, 124) << 203.7 << 1.0 << false;
        QTest::newRow("scaled painter") << QRectF(20.25, 25.5, 124, 124) << 311.9 << 1.4 << false;
        QTest::newRow("scaled, not turned") << QRectF(20.25, 25.5, 124, 124) << 0.0 << 1.035 << false;
        QTest::newRow("outlined, scaled") << QRectF(20.25, 25.5, 124, 124) << 0.0 << 1.035 << true;
        QTest::newRow("outlined, shrunk") << QRectF(30.5, 39.25, 124, 124) << 0.0 << 0.8 << true;
        QTest::newRow("outlined, turned") << QRectF(30.5, 39.25, 124, 124) << 17.3 << 1.4 << true;
        QTest::newRow("outlined, upright") << QRectF(30, 40, 124, 124) << 0.0 << 1.0 << true;
    }
    void turnedImageDrawsAsOneSmoothDraw()
    {
        QFETCH(QRectF, target);
        QFETCH(double, degrees);
        QFETCH(double, scale);
        QFETCH(bool, outlined);
        // A disc with a clear border of two pixels, and marks that show the turn.
        QImage face(124, 124, QImage::Format_ARGB32_Premultiplied);
        face.fill(Qt::transparent);
        {
            QPainter p(&face);
            p.setRenderHint(QPainter::Antialiasing);
            QRadialGradient g(QPointF(62, 62), 60);
            g.setColorAt(0, QColor(240, 200, 90));
            g.setColorAt(1, QColor(40, 60, 160, 200));
            p.setBrush(g);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(62, 62), 60, 60);
            p.fillRect(QRectF(60.5, 6, 3, 30), QColor(10, 10, 10, 220));
            p.fillRect(QRectF(20, 61, 25, 2.5), Qt::white);
            // A lone speck far from the disc: a band's columns come from all of its rows.
            p.fillRect(QRectF(110, 118, 1.5, 1.5), Qt::white);
        }
        const StylePaint::ImageOutline outline =
            outlined ? StylePaint::ImageOutline(face) : StylePaint::ImageOutline();
        const auto paint = [&](const std::function<void(QPainter&)>& draw) {
            QImage img(240, 260, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(30, 120, 60));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(scale, scale);
            draw(p);
            return img;
        };
        const QImage banded =
            paint([&](QPainter& p) { StylePaint::drawTurned(p, face, target, degrees, outline); });
        const QImage whole = paint([&](QPainter& p) {
            p.translate(target.center());
            p.rotate(degrees);
            p.drawImage(QRectF(-target.width() / 2, -target.height() / 2, target.width(), target.height()),
                        face);
        });
        QVERIFY(banded != paint([](QPainter&) {}));
        // Qt steps through the image from where each span starts, so spans cut elsewhere can
        // round a sample one level apart.
        const int apart = pixelsApart(banded, whole);
        QVERIFY2(
            maxDifference(banded, whole) <= 1 && apart <= 8,
            qPrintable(
                QStringLiteral("%1 pixels apart, by up to %2").arg(apart).arg(maxDifference(banded, whole))));
    }

    // A halo and a figure over it drawn in one pass show what Qt's two draws show (the
    // halo at the nearest pixel, the figure smoothed): no shift by a pixel or half of one,
    // no edge cut, the halo behind the figure's edges and nothing outside the clip.
    void softAndSharpDrawAsQtDraws_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("clip");
        QTest::newRow("at rest") << QRectF(20, 30, 160, 180) << 1.0 << QRect();
        QTest::newRow("at rest, between pixels") << QRectF(20.5, 30.5, 160, 180) << 1.0 << QRect();
        QTest::newRow("breathing in") << QRectF(20.25, 25.5, 160, 180) << 1.013 << QRect();
        QTest::newRow("fullest breath") << QRectF(20.75, 25.25, 160, 180) << 1.035 << QRect();
        QTest::newRow("clipped") << QRectF(20.25, 25.5, 160, 180) << 1.035 << QRect(40, 60, 90, 70);
    }
    void softAndSharpDrawAsQtDraws()
    {
        QFETCH(QRectF, target);
        QFETCH(double, scale);
        QFETCH(QRect, clip);
        QImage soft(160, 180, QImage::Format_ARGB32_Premultiplied), sharp(soft.size(), soft.format());
        soft.fill(Qt::transparent);
        sharp.fill(Qt::transparent);
        {
            QPainter p(&soft);
            QRadialGradient g(QPointF(80, 80), 76);
            g.setColorAt(0, QColor(240, 140, 40, 150));
            g.setColorAt(1, QColor(240, 140, 40, 0));
            p.fillRect(soft.rect(), g);
        }
        {
            QPainter p(&sharp);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 70, 50));
            p.drawRoundedRect(QRectF(22.5, 90, 115, 80), 30, 30);
            p.setBrush(QColor(238, 200, 170));
            p.drawEllipse(QPointF(80, 70), 40.3, 40.3);
            p.fillRect(QRectF(60, 100, 3, 40), QColor(255, 255, 255, 200));
        }
        const StylePaint::ImageOutline softOutline(soft), sharpOutline(sharp);
        const auto paint = [&](const std::function<void(QPainter&)>& draw) {
            QImage img(240, 260, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(30, 120, 60));
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (!clip.isNull())
                p.setClipRect(clip);
            const QPointF base(target.center().x(), target.bottom());
            p.translate(base);
            p.scale(scale, scale);
            p.translate(-base);
            draw(p);
            return img;
        };
        const QImage onePass = paint([&](QPainter& p) {
            StylePaint::drawSoftAndSharp(p, target, soft, softOutline, sharp, sharpOutline);
        });
        const QImage qt = paint([&](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(target, soft);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, sharp);
        });
        QVERIFY(onePass != paint([](QPainter&) {}));
        // Both filter with 8-bit weights, rounded differently; blending once instead of
        // twice rounds a level more. A sample half a pixel off moves edges by tens of levels.
        const int worst = maxDifference(onePass, qt), apart = pixelsApart(onePass, qt, 1);
        QVERIFY2(
            worst <= 2 && apart <= onePass.width() * onePass.height() / 100,
            qPrintable(
                QStringLiteral("%1 pixels apart by more than a level, by up to %2").arg(apart).arg(worst)));
    }
};

QUIB_TEST_MAIN(TestSwitchCaches)
#include "tst_switchcaches.moc"
