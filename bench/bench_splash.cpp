// The launch splash as the window shows it: a 440 × 840 view over a screen, its clock moved
// by hand one 60 Hz frame at a time, each frame painted as the window would paint it. Prints
// the CPU time (every thread: the scene is painted on the pool) of each stretch of the run.
// Given `hashes=FILE`, it writes one line per frame: the clock value and a digest of the
// frame as the window shows it, so that two builds can be compared frame by frame (a few
// antialiased edge pixels of the trails can differ by one between runs of one build).
// With QUIB_SPLASH_FRAMES=DIR it also saves each frame there as a picture; given
// `compare=DIR` it compares each frame with the picture of the same number saved there
// (by another build) and prints the largest difference of one channel of one pixel.
// Run by hand: build/bench/bench_splash [runs=9] [hashes=FILE] [compare=DIR] [hold]
// (`hold`: the model is never ready, so the picture holds for a second at t = 1.68.)

#include "design/backdrop/splashscene.h"
#include "design/backdrop/splashview.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
constexpr double frame = 1.0 / 60.0;

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A screen under the splash with something to see through the fade: a gradient and a
// text, so that a still taken of it or a fade drawn over it shows in the digests.
class Below : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(200, 40, 40));
        g.setColorAt(1, QColor(30, 60, 220));
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Не защищено"));
    }
};

// The largest difference of one channel between two pictures of one size (255 if the
// sizes differ).
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            most = std::max({most, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                             std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return most;
}

// Where a stretch of the run ends, in clock units, and what happens in it.
struct Stretch
{
    double until;
    const char* what;
};
constexpr Stretch stretches[] = {
    {0.3, "fade-in (board glow rises)"}, {0.76, "trails run"},
    {1.3, "mark pops in, glow swells"},  {1.68, "ring, glow settles"},
    {2.01, "exit (scale and fade)"},
};
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    int runs = 9;
    QString hashes, compare;
    bool hold = false;
    for (const QString& a : app.arguments()) {
        if (a.startsWith(QStringLiteral("runs=")))
            runs = std::max(1, a.mid(5).toInt());
        if (a.startsWith(QStringLiteral("hashes=")))
            hashes = a.mid(7);
        if (a.startsWith(QStringLiteral("compare=")))
            compare = a.mid(8);
        if (a == QStringLiteral("hold"))
            hold = true;
    }
    if (!hashes.isEmpty() || !compare.isEmpty())
        runs = 1;
    int worst = 0, worstFrame = -1, framesOver = 0;
    QuibFrameClock::shared().setManual(true);
    LiteGraphics::shared().setValue(false);

    QList<QList<double>> spent(std::size(stretches));
    QList<double> whole;
    QByteArray digests;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        window.resize(440, 840);
        auto* below = new Below(&window);
        below->setGeometry(window.rect());
        bool finished = false;
        auto* splash = new SplashView([hold] { return !hold; }, [&] { finished = true; }, &window);
        splash->setGeometry(window.rect());
        const double start = processCpuMs();
        window.show();
        app.processEvents();
        QList<double> at(std::size(stretches), 0.0);
        int frames = 0;
        double before = start;
        while (!finished && frames < 600) {
            const double t = splash->t();
            // The paint the window asks for after this frame's clock.
            QCoreApplication::sendPostedEvents();
            app.processEvents();
            if (!compare.isEmpty()) {
                const QImage shown =
                    window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const QImage old = QImage(QStringLiteral("%1/%2.png").arg(compare).arg(frames))
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const int most = largestDifference(shown, old);
                if (most > worst) {
                    worst = most;
                    worstFrame = frames;
                }
                framesOver += most > 2;
            }
            if (!hashes.isEmpty()) {
                const QImage shown = window.grab().toImage();
                if (!qEnvironmentVariableIsEmpty("QUIB_SPLASH_FRAMES"))
                    shown.save(QStringLiteral("%1/%2.png")
                                   .arg(qEnvironmentVariable("QUIB_SPLASH_FRAMES"))
                                   .arg(frames));
                digests += QByteArray::number(t, 'f', 6) + ' ' +
                           QCryptographicHash::hash(QByteArrayView(shown.constBits(), shown.sizeInBytes()),
                                                    QCryptographicHash::Sha1)
                               .toHex() +
                           '\n';
            }
            const double now = processCpuMs();
            qsizetype i = 0;
            while (i + 1 < qsizetype(std::size(stretches)) && t >= stretches[i].until)
                ++i;
            at[i] += now - before;
            before = now;
            QuibFrameClock::shared().advance(frame);
            ++frames;
        }
        whole.append(processCpuMs() - start);
        for (qsizetype i = 0; i < at.size(); ++i)
            spent[i].append(at[i]);
        if (run == 0)
            std::printf("%d frames, %d of them painted only where they changed\n", frames,
                        splash->framesInPart());
    }
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v[v.size() / 2];
    };
    for (qsizetype i = 0; i < spent.size(); ++i)
        std::printf("  %-32s median %7.1f ms CPU\n", stretches[i].what, median(spent[i]));
    std::printf("  %-32s median %7.1f ms CPU (first run %.1f ms)\n", "whole run", median(whole),
                whole.first());
    if (!compare.isEmpty())
        std::printf("largest difference from %s: %d/255 (frame %d); frames over 2/255: %d\n",
                    qPrintable(compare), worst, worstFrame, framesOver);
    if (!hashes.isEmpty()) {
        QFile out(hashes);
        if (!out.open(QIODevice::WriteOnly) || out.write(digests) != digests.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(hashes));
            return 1;
        }
    }
    return 0;
}
