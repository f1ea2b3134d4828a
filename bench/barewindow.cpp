// The yardstick for the client's memory: an empty Qt Widgets window of the client's size
// and nothing else, on the same Qt, platform and fonts (bench/startmemory). Given a text,
// it shows that text in a label too, so the cost of the text stack alone can be told apart.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(440, 840);
    if (argc > 1)
        (new QLabel(QString::fromLocal8Bit(argv[1]), &window))->move(20, 20);
    window.show();
    return app.exec();
}
