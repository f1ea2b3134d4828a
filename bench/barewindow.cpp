// The yardstick for the client's memory: an empty Qt Widgets window and nothing else,
// built with the same Qt and run on the same platform and fonts (bench/startmemory).
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(440, 760);
    window.show();
    return app.exec();
}
