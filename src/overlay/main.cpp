// quib-overlay [mark-image-path]: the game ping panel. The client starts it while a game
// runs and terminates it when the game stops; it also ends by itself when the client
// goes away.

#include "overlay/overlay.h"
#include "overlay/parentwatch.h"
#include "overlay/statuspoller.h"
#include "platform/eventloop.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Recorded first, so a parent that dies while we start up is still noticed.
    const qint64 parent = overlay::ParentWatch::currentParent();
    // Taken before QApplication may strip what it reads as its own options.
    const QString markPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString api = overlay::StatusPoller::apiFromEnvironment();

    const bool loopChosen = EventLoop::preferQtLoop();
    QApplication app(argc, argv);
    EventLoop::restoreEnvironment(loopChosen);
    // The panel comes and goes; hiding it must never end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    overlay::Overlay panel(markPath);
    overlay::StatusPoller poller(api);
    QObject::connect(&poller, &overlay::StatusPoller::answered, &panel,
                     [&panel](const std::optional<QJsonObject>& reply) { panel.show(reply); });
    poller.start();

    overlay::ParentWatch watch(parent);
    QObject::connect(&watch, &overlay::ParentWatch::parentChanged, &app, [] { QCoreApplication::exit(0); });

    return app.exec();
}
