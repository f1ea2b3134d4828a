// The launch splash on virtual time: when it finishes with the model ready, never
// ready, or ready during the hold; the reduced start; the trail geometry; and stills.

#include "common/fixtures.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "design/backdrop/splash.h"
#include "design/backdrop/splashscene.h"
#include "design/backdrop/splashview.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "model/appmodel.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QTest>

namespace {
// The model with its ready flag opened up.
class ReadyModel : public AppModel
{
public:
    explicit ReadyModel(Core& core) : AppModel(core) {}
    using AppModel::setReady;
};

constexpr double frame = 1.0 / 60.0;
} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QuibFrameClock::shared().setManual(true);
        LiteGraphics::shared().setValue(false);
        m_defaults = std::make_unique<IsolatedDefaults>();
        m_core = std::make_unique<Core>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                        QStringLiteral("/nonexistent"));
        m_model = std::make_unique<ReadyModel>(*m_core);
    }
    void cleanup()
    {
        m_model.reset();
        m_core.reset();
        m_defaults.reset();
        LiteGraphics::shared().setValue(false);
        QuibFrameClock::shared().setManual(false);
    }

    // Seconds from appearing to onFinish; readyAt < 0: ready from the start; no value: never.
    void finishTime_data()
    {
        QTest::addColumn<bool>("lite");
        QTest::addColumn<double>("readyAt");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("holds");
        QTest::newRow("ready from the start") << false << -1.0 << 2.0 / 1.4 << false;
        QTest::newRow("ready before the hold point") << false << 0.9 << 2.0 / 1.4 << false;
        QTest::newRow("never ready: holds one second") << false << 99.0 << 2.0 / 1.4 + 1.0 << true;
        QTest::newRow("ready 0.3 s into the hold") << false << 1.68 / 1.4 + 0.3 << 2.0 / 1.4 + 0.3 << true;
        QTest::newRow("reduced, ready") << true << -1.0 << 1.24 << false;
        QTest::newRow("reduced, never ready") << true << 99.0 << 2.24 << true;
    }
    void finishTime()
    {
        QFETCH(bool, lite);
        QFETCH(double, readyAt);
        QFETCH(double, expected);
        QFETCH(bool, holds);
        LiteGraphics::shared().setValue(lite);
        if (readyAt < 0)
            m_model->setReady(true);
        int finishes = 0;
        double finishedAt = -1;
        double elapsed = 0;
        bool sawHold = false;
        SplashView splash([this] { return m_model->ready(); },
                          [&] {
                              ++finishes;
                              finishedAt = elapsed;
                          });
        connect(m_model.get(), &AppModel::readyChanged, &splash, &SplashView::readyChanged);
        splash.resize(440, 800);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        if (lite)
            QVERIFY(qAbs(splash.t() - 1.36) < 1e-9); // starts late, every trail drawn
        while (elapsed < 5.0) {
            elapsed += frame;
            QuibFrameClock::shared().advance(frame);
            if (readyAt >= 0 && elapsed >= readyAt && !m_model->ready())
                m_model->setReady(true);
            if (splash.held()) {
                sawHold = true;
                QCOMPARE(splash.t(), SplashScene::holdPoint);
            }
        }
        QCOMPARE(finishes, 1);
        QVERIFY2(qAbs(finishedAt - expected) <= 2 * frame,
                 qPrintable(QStringLiteral("finished at %1 s, expected %2 s").arg(finishedAt).arg(expected)));
        QCOMPARE(sawHold, holds);
        QVERIFY(splash.paused() <= SplashView::maxHold + frame);
        QVERIFY(splash.finished());
    }

    // While its clock is held the splash shows one frame: it is painted once, not on every
    // tick of the hold, and the clock running again paints again.
    void heldFramePaintsOnce()
    {
        SplashView splash([] { return false; }, [] {});
        splash.resize(440, 800);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        while (!splash.held()) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
        }
        QuibFrameClock::shared().advance(frame);
        runPostedWork();
        PaintCounter paints(&splash);
        for (int i = 0; i < 30; ++i) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
        }
        QVERIFY(splash.held());
        QCOMPARE(paints.count, 0);
        while (splash.held()) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
        }
        QuibFrameClock::shared().advance(frame);
        runPostedWork();
        QVERIFY(paints.count > 0);
    }

    void clicksPassThrough()
    {
        SplashView splash([this] { return m_model->ready(); }, [] {});
        QVERIFY(splash.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void trailsEndOnTheMarkBorder()
    {
        const auto& trails = Splash::trails();
        QCOMPARE(trails.size(), 8);
        const QRectF mark = Splash::markRect;
        for (const auto& trail : trails) {
            const QPointF end = trail.last();
            const bool onBorder =
                (qFuzzyCompare(end.x(), mark.left()) || qFuzzyCompare(end.x(), mark.right()) ||
                 qFuzzyCompare(end.y(), mark.top()) || qFuzzyCompare(end.y(), mark.bottom()));
            QVERIFY2(onBorder, qPrintable(QStringLiteral("%1,%2").arg(end.x()).arg(end.y())));
            QVERIFY(trail.size() >= 2);
        }
        // Route 1 comes up x = 40 from y = 112 and meets the bottom edge.
        QCOMPARE(trails[0].last(), QPointF(40, 108));
    }

    void polylineHelpers()
    {
        const Splash::Polyline l = {{0, 0}, {10, 0}, {10, 10}};
        QCOMPARE(Splash::length(l), 20.0);
        QCOMPARE(Splash::pointAt(l, 15), QPointF(10, 5));
        QCOMPARE(Splash::pointAt(l, 99), QPointF(10, 10));
        QCOMPARE(Splash::pointAt({}, 3), QPointF(0, 0));
        QVERIFY(Splash::part(l, 5, 5).isEmpty());
        const QPainterPath p = Splash::part(l, 5, 15);
        QCOMPARE(p.elementCount(), 3);
        QCOMPARE(QPointF(p.elementAt(0)), QPointF(5, 0));
        QCOMPARE(QPointF(p.elementAt(1)), QPointF(10, 0));
        QCOMPARE(QPointF(p.elementAt(2)), QPointF(10, 5));
    }

    void boardCropsTheLongerSide_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<double>("f");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("main window") << QSizeF(440, 840) << 4.4 << QPointF(0, -20);
        QTest::newRow("narrow") << QSizeF(100, 400) << 2.0 << QPointF(-50, 0);
    }
    void boardCropsTheLongerSide()
    {
        QFETCH(QSizeF, area);
        QFETCH(double, f);
        QFETCH(QPointF, offset);
        const Splash::Board b = Splash::Board::cover(area);
        QVERIFY(qFuzzyCompare(b.f, f));
        QCOMPARE(b.o, offset);
        QCOMPARE(b.map(Splash::centre), QPointF(area.width() / 2, area.height() / 2));
    }

    void exitCurve()
    {
        QCOMPARE(SplashScene::exitOpacity(1.68), 1.0);
        QCOMPARE(SplashScene::exitScale(1.68), 1.0);
        QCOMPARE(SplashScene::exitOpacity(2.0), 0.0);
        QVERIFY(qFuzzyCompare(SplashScene::exitScale(2.0), 1.08));
    }

    void stills()
    {
        SplashScene scene;
        const QSize size(440, 840);
        const QList<double> frames = {0.5, 1.1, SplashScene::holdPoint, 1.85};
        for (double t : frames) {
            const QImage img = scene.render(size, t);
            QVERIFY(img.save(
                QDir(testOutputDir()).filePath(QStringLiteral("kit-splash-t%1.png").arg(t, 0, 'f', 2))));
        }
        // At the end the scene is gone.
        const QImage gone = scene.render(size, 2.0);
        QCOMPARE(qAlpha(gone.pixel(size.width() / 2, size.height() / 2)), 0);
        // Mid-run the board is the dark green edge colour in the corners.
        const QImage early = scene.render(size, 0.5);
        const QColor corner(early.pixel(2, 2));
        QVERIFY(qAbs(corner.redF() - 0.01) < 0.03 && qAbs(corner.greenF() - 0.07) < 0.03);
    }

    // The still grid is stroked once and copied on later frames: a scene that drew one
    // window size draws another as a fresh scene does, with the grid where it belongs.
    void keptGridFollowsTheArea()
    {
        SplashScene kept;
        kept.render(QSize(440, 840), 0.5);
        kept.render(QSize(440, 840), 0.6);
        const QImage resized = kept.render(QSize(520, 700), 0.6);
        const QImage fresh = SplashScene().render(QSize(520, 700), 0.6);
        QCOMPARE(resized, fresh);
    }

    // The board's glow is filled from a table over distance, not stroked as a gradient:
    // beside the routes it stays within 2/255 of the board drawn as defined (edge colour,
    // radial glow from the centre, faint grid) while the glow rises, swells and settles.
    void boardMatchesItsGradient_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("t");
        QTest::newRow("fade-in") << QSize(440, 840) << 0.05;
        QTest::newRow("swelling") << QSize(440, 840) << 0.9;
        QTest::newRow("swelled") << QSize(440, 840) << 1.25;
        QTest::newRow("still") << QSize(440, 840) << 0.6;
        QTest::newRow("wide, swelled") << QSize(700, 500) << 1.25;
    }
    void boardMatchesItsGradient()
    {
        QFETCH(QSize, size);
        QFETCH(double, t);
        SplashScene scene;
        scene.render(size, 0.6); // a board kept from another frame
        const QImage frame = scene.render(size, t);

        const QSizeF area(size);
        const Splash::Board board = Splash::Board::cover(area);
        const double a = 1 - std::pow(1 - Splash::clamp01(t / 0.3), 3);
        const double g = Splash::clamp01((t - 0.76) / 0.4) * (1 - Splash::clamp01((t - 1.3) / 0.6));
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(expected.rect(), Splash::bgEdge());
        QRadialGradient glow(board.map(Splash::centre),
                             (0.55 + 0.1 * g) * std::max(area.width(), area.height()));
        QColor mid = Splash::bgCenter();
        mid.setAlphaF(float((0.85 + 0.15 * g) * a));
        glow.setColorAt(0, mid);
        glow.setColorAt(1, Splash::bgEdge());
        p.fillRect(expected.rect(), glow);
        QColor grid = Splash::line();
        grid.setAlphaF(0.04f);
        p.strokePath(Splash::grid(board, area), QPen(grid, 0.5));
        p.end();

        // Left of the board, between the routes that enter there, nothing but the board.
        const QPointF from = board.map({0, 66}), to = board.map({9, 118});
        int most = 0;
        for (int y = std::max(0, int(from.y())); y < std::min(size.height(), int(to.y())); ++y)
            for (int x = 0; x < int(to.x()); ++x) {
                const QRgb u = frame.pixel(x, y), v = expected.pixel(x, y);
                most = std::max({most, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v))});
            }
        QVERIFY2(most <= 2, qPrintable(QStringLiteral("off by %1/255").arg(most)));
    }

    // The board written in one pass (glow, grid and, once every strong trail has run, their
    // thin lines from a kept layer) stays within 2/255 of the scene painted stroke by stroke,
    // as it is where the board cannot be written directly (here: a clipped painter).
    void boardPassMatchesThePaintedScene_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("trails running") << 0.5;
        QTest::newRow("thin lines on the board, echoes running") << 1.1;
        QTest::newRow("ring") << 1.5;
    }
    void boardPassMatchesThePaintedScene()
    {
        QFETCH(double, t);
        const QSize size(440, 840);
        SplashScene scene;
        scene.render(size, 0.3); // a layer kept from an earlier frame
        const QImage passed = scene.render(size, t);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            p.setClipRect(painted.rect());
            SplashScene().paint(p, QSizeF(size), t);
        }
        int most = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb u = passed.pixel(x, y), v = painted.pixel(x, y);
                most = std::max({most, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v))});
            }
        QVERIFY2(most <= 2, qPrintable(QStringLiteral("off by %1/255").arg(most)));
    }

    // The heads' glows are copied from pictures made once, not filled as gradients: they stay
    // within 2/255 of the scene drawn through a moved painter, where every head is filled.
    void headGlowsMatchTheirGradients_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("heads running") << 0.45;
        QTest::newRow("strong heads fading") << 0.98;
        QTest::newRow("echo heads") << 1.2;
    }
    void headGlowsMatchTheirGradients()
    {
        QFETCH(double, t);
        const QSize size(440, 840);
        const QImage copied = SplashScene().render(size, t);
        const QPoint shift(7, 5);
        QImage filled(size + QSize(shift.x(), shift.y()), QImage::Format_ARGB32_Premultiplied);
        filled.fill(Qt::transparent);
        {
            QPainter p(&filled);
            p.translate(shift);
            SplashScene().paint(p, QSizeF(size), t);
        }
        int most = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb u = copied.pixel(x, y), v = filled.pixel(x + shift.x(), y + shift.y());
                most = std::max({most, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v))});
            }
        QVERIFY2(most <= 2, qPrintable(QStringLiteral("off by %1/255").arg(most)));
    }

    // The fading scene is drawn into a kept layer over the last frame, without clearing it
    // first: each frame of the fade still equals the same frame drawn by a fresh scene.
    void framesDrawnOverTheLastMatchAFreshScene_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("main window") << QSize(440, 840);
        QTest::newRow("wide") << QSize(700, 500);
    }
    void framesDrawnOverTheLastMatchAFreshScene()
    {
        QFETCH(QSize, size);
        SplashScene kept;
        kept.render(size, 1.1); // the layer was last used mid-run, at another clock value
        for (double t = SplashScene::holdPoint - 1.4 * frame; t < SplashScene::end; t += 1.4 * frame) {
            const QImage reused = kept.render(size, t);
            const QImage fresh = SplashScene().render(size, t);
            QVERIFY2(reused == fresh, qPrintable(QStringLiteral("t = %1").arg(t)));
        }
    }

    // Over a still of what lies below, a fading frame is drawn at its scale and the still
    // laid over it at the rest of the opacity, not scaled and faded as a layer: it shows the
    // same picture but for the resampled edges of thin lines and of the mark.
    void exitOverAStillMatchesTheFadedLayer_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("starting") << 1.72;
        QTest::newRow("half way") << 1.8;
        QTest::newRow("nearly gone") << 1.93;
    }
    void exitOverAStillMatchesTheFadedLayer()
    {
        QFETCH(double, t);
        const QSize size(440, 840);
        QImage under(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&under);
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor(200, 40, 40));
            g.setColorAt(1, QColor(30, 60, 220));
            p.fillRect(under.rect(), g);
        }
        QImage direct(size, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::magenta);
        {
            QPainter p(&direct);
            SplashScene().paint(p, QSizeF(size), t, QRegion(), &under);
        }
        QImage layered = under;
        {
            QPainter p(&layered);
            SplashScene().paint(p, QSizeF(size), t);
        }
        int most = 0;
        qint64 off = 0, sum = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb u = direct.pixel(x, y), v = layered.pixel(x, y);
                const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                        std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
                most = std::max(most, d);
                off += d > 3;
                sum += d;
            }
        const double area = double(size.width()) * size.height();
        const QString seen = QStringLiteral("largest %1/255, %2 % over 3/255, mean %3/255")
                                 .arg(most)
                                 .arg(100.0 * off / area, 0, 'f', 2)
                                 .arg(sum / area, 0, 'f', 3);
        qInfo("%s", qPrintable(seen));
        QVERIFY2(off < area * 0.03 && sum / area < 1.8, qPrintable(seen));
    }

    // The view shows the scene's frame while it covers the window; while it fades out,
    // what lies under it comes from one still: the screens below are not repainted on
    // every frame, and the fading frame still shows them through.
    void paintsTheSceneThenFadesOverAStill()
    {
        m_model->setReady(true);
        QWidget host;
        host.resize(440, 800);
        auto* below = new QWidget(&host);
        below->setGeometry(host.rect());
        below->setAutoFillBackground(true);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        below->setPalette(red);
        auto* splash = new SplashView([this] { return m_model->ready(); }, [] {}, &host);
        splash->setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        for (int i = 0; i < 30; ++i)
            QuibFrameClock::shared().advance(frame);
        QVERIFY(splash->covers());

        const QImage viewed = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage scene = SplashScene().render(splash->size(), splash->t());
        for (int y = 5; y < scene.height(); y += 37)
            for (int x = 5; x < scene.width(); x += 37) {
                const QRgb a = viewed.pixel(x, y), b = scene.pixel(x, y);
                QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
                             qAbs(qBlue(a) - qBlue(b)) <= 1,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }

        PaintCounter belowPaints;
        below->installEventFilter(&belowPaints);
        while (splash->covers()) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
        }
        int fadeFrames = 0;
        while (SplashScene::exitOpacity(splash->t()) > 0.1) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
            ++fadeFrames;
        }
        QVERIFY(fadeFrames >= 5);
        QVERIFY(!splash->finished());
        QCOMPARE(belowPaints.count, 1); // the still
        const QColor through = host.grab().toImage().pixelColor(4, 4);
        QVERIFY2(through.red() > 200 && through.green() < 60 && through.blue() < 60,
                 qPrintable(through.name()));
    }

    // A frame that covers the whole view is painted straight into the window's buffer, at
    // the view's place in it, with no frame of its own copied there after: the window shows
    // the scene there and leaves what lies beside the view alone.
    void framesArePaintedInTheWindowsBuffer()
    {
        m_model->setReady(true);
        QWidget host;
        host.resize(500, 870);
        host.setAutoFillBackground(true);
        QPalette blue;
        blue.setColor(QPalette::Window, Qt::blue);
        host.setPalette(blue);
        auto* splash = new SplashView([this] { return m_model->ready(); }, [] {}, &host);
        const QPoint at(30, 20);
        splash->setGeometry(QRect(at, QSize(440, 840)));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        for (int i = 0; i < 30; ++i) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
        }
        QVERIFY(splash->covers());
        QVERIFY(splash->framesInPlace() >= 25);

        const QImage shown = host.screen()
                                 ->grabWindow(host.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage scene = SplashScene().render(splash->size(), splash->t());
        for (int y = 3; y < scene.height(); y += 29)
            for (int x = 3; x < scene.width(); x += 29) {
                const QRgb a = shown.pixel(at + QPoint(x, y)), b = scene.pixel(x, y);
                QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
                             qAbs(qBlue(a) - qBlue(b)) <= 1,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        for (const QPoint beside : {QPoint(5, 400), QPoint(480, 400), QPoint(250, 10), QPoint(250, 865)})
            QCOMPARE(shown.pixelColor(beside), QColor(Qt::blue));
    }

    // Between frames that share their board only what changed is invalidated and painted.
    // The window's buffer after every frame of a run (a hold, a resize and the fade
    // included) still equals the whole view painted afresh at that clock value.
    void damagedFramesMatchWholeFrames()
    {
        QWidget host;
        host.resize(440, 840);
        auto* below = new QWidget(&host);
        below->setAutoFillBackground(true);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        below->setPalette(red);
        auto* splash = new SplashView([] { return false; }, [] {}, &host);
        const auto fit = [&] {
            below->setGeometry(host.rect());
            splash->setGeometry(host.rect());
        };
        fit();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        bool resized = false, held = false;
        for (int frames = 0; !splash->finished() && frames < 400; ++frames) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
            held = held || splash->held();
            if (!resized && splash->t() > 0.5) {
                host.resize(520, 760);
                fit();
                resized = true;
                runPostedWork();
            }
            if (splash->finished())
                break;
            const QImage shown = host.screen()
                                     ->grabWindow(host.winId())
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QImage whole(splash->size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::magenta);
            splash->render(&whole);
            QCOMPARE(shown.size(), whole.size());
            const int most = largestDifference(shown, whole);
            QVERIFY2(most <= 1,
                     qPrintable(QStringLiteral("t = %1: off by %2/255").arg(splash->t()).arg(most)));
        }
        QVERIFY(splash->finished());
        QVERIFY(resized && held);
        QVERIFY2(splash->framesInPart() >= 20, qPrintable(QString::number(splash->framesInPart())));
    }

    // Qt may ask for any part of the view at any time: that part is painted as the whole
    // frame has it, whatever the buffer held there, and nothing beside it is touched.
    void partsPaintWhateverTheBufferHeld_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QRegion>("part");
        const QRegion twoBlocks = QRegion(10, 300, 120, 90) + QRegion(200, 380, 150, 100);
        QTest::newRow("trails running, two blocks") << 0.5 << twoBlocks;
        QTest::newRow("mark and echoes, across the mark") << 1.2 << QRegion(150, 360, 140, 120);
        QTest::newRow("ring, a strip") << 1.5 << QRegion(0, 415, 440, 7);
        QTest::newRow("fading, two blocks") << 1.85 << twoBlocks;
    }
    void partsPaintWhateverTheBufferHeld()
    {
        QFETCH(double, t);
        QFETCH(QRegion, part);
        m_model->setReady(true);
        QWidget host;
        host.resize(440, 840);
        auto* below = new QWidget(&host);
        below->setGeometry(host.rect());
        below->setAutoFillBackground(true);
        auto* splash = new SplashView([this] { return m_model->ready(); }, [] {}, &host);
        splash->setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        while (splash->t() < t) {
            QuibFrameClock::shared().advance(frame);
            runPostedWork();
        }
        QImage whole(splash->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::magenta);
        splash->render(&whole);
        QImage parts(splash->size(), QImage::Format_ARGB32_Premultiplied);
        parts.fill(Qt::magenta);
        splash->render(&parts, part.boundingRect().topLeft(), part);
        QImage expected(whole.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::magenta);
        {
            QPainter p(&expected);
            p.setClipRegion(part);
            p.drawImage(0, 0, whole);
        }
        const int most = largestDifference(parts, expected);
        QVERIFY2(most <= 1, qPrintable(QStringLiteral("off by %1/255").arg(most)));
    }

private:
    static int largestDifference(const QImage& a, const QImage& b)
    {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
                most = std::max({most, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                 std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
            }
        return most;
    }

    std::unique_ptr<IsolatedDefaults> m_defaults;
    std::unique_ptr<Core> m_core;
    std::unique_ptr<ReadyModel> m_model;
};

QUIB_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
