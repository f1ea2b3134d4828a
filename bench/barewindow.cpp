// The yardstick for the client's memory and start-up CPU: an empty Qt Widgets window of the
// client's size and nothing else, on the same Qt, platform and fonts (bench/startmemory,
// bench/startcpu). Given a text, it shows that text in a label too, so the cost of the text
// stack alone can be told apart. Given `--frames N` first, it also shows N whole-window
// frames at 60 Hz from the start, each a ready picture copied into the window: what showing
// an animation of the window's size costs before anything is drawn for it.
//   barewindow [--frames N] [text]
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
class Frames final : public QWidget
{
public:
    explicit Frames(int count) : m_left(count)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1000 / 60);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (--m_left <= 0)
                m_timer.stop();
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture.size() != size()) {
            m_picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            m_picture.fill(QColor(3, 18, 13));
        }
        // Each frame differs from the one before, as an animation's would.
        m_picture.setPixel(m_left % width(), 0, qRgb(m_left % 256, 0, 0));
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_picture);
    }

private:
    QTimer m_timer;
    QImage m_picture;
    int m_left;
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int frames = 0;
    if (args.size() >= 2 && args.first() == QLatin1String("--frames")) {
        frames = args.at(1).toInt();
        args = args.mid(2);
    }
    // Without frames, the plain window: nothing of its own is painted.
    std::unique_ptr<QWidget> window(frames > 0 ? new Frames(frames) : new QWidget);
    window->resize(440, 840);
    if (!args.isEmpty())
        (new QLabel(args.first(), window.get()))->move(20, 20);
    window->show();
    return app.exec();
}
