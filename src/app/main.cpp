#include "design/controls/quibstyle.h"
#include "platform/accessibility.h"
#include "platform/eventloop.h"
#include "platform/singleinstance.h"
#include "shell/quibapp.h"

#include <QApplication>
#include <QThreadPool>

int main(int argc, char* argv[])
{
    const bool loopChosen = EventLoop::preferQtLoop();
    QApplication app(argc, argv);
    EventLoop::restoreEnvironment(loopChosen);
    QApplication::setApplicationName(QStringLiteral("QUIB"));
    QApplication::setStyle(new QuibStyle);
    // Software painting splits every large fill across the global thread pool and waits
    // for it: for a window this size the hand-offs cost far more than they save (about
    // half of an animation's CPU time went to waking the pool's threads). With one
    // pooled thread each such fill costs one wake-up.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Our widgets describe themselves to assistive technology from the first one on.
    Accessibility::install();

    // A second launch raises the running client's window and leaves; so does one that
    // finds the lock held by a client too busy to answer.
    SingleInstance instance;
    if (instance.handOff() || !instance.listen())
        return 0;

    QUIBApp quib(QApplication::arguments());
    QObject::connect(&instance, &SingleInstance::raiseRequested, &quib, &QUIBApp::openWindow);
    quib.launch();
    return app.exec();
}
