#include "design/controls/quibstyle.h"
#include "platform/accessibility.h"
#include "platform/eventloop.h"
#include "platform/qttranslations.h"
#include "platform/quitsignals.h"
#include "platform/sharedhelpers.h"
#include "platform/singleinstance.h"
#include "platform/systemlog.h"
#include "shell/quibapp.h"

#include <QApplication>
#include <QLocale>
#include <QThreadPool>

#include <cstdio>

namespace {
// Why this launch leaves or runs unguarded, for whoever started it and for the log.
void tell(const QString& why)
{
    const QString line = QStringLiteral("QUIB: ") + why;
    std::fprintf(stderr, "%s\n", qPrintable(line));
    SystemLog::write(line);
}
} // namespace

int main(int argc, char* argv[])
{
    const bool loopChosen = EventLoop::preferQtLoop();
    QApplication app(argc, argv);
    EventLoop::restoreEnvironment(loopChosen);
    QApplication::setApplicationName(QStringLiteral("QUIB"));
    QApplication::setStyle(new QuibStyle);
    // Qt's own dialogs speak the interface's language; a missing catalogue leaves them English.
    installQtTranslations(app, isEnglishUI());
    // What Qt formats by itself (a widget's numbers and dates) follows the interface's
    // language, not the system's.
    QLocale::setDefault(interfaceLocale());
    // Software painting splits every large fill across the global thread pool and waits
    // for it: for a window this size the hand-offs cost far more than they save (about
    // half of an animation's CPU time went to waking the pool's threads). With one
    // pooled thread each such fill costs one wake-up.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // Our widgets describe themselves to assistive technology from the first one on.
    Accessibility::install();

    // Ended by a signal, the run still quits through the event loop and lets go of its lock.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);

    // A second launch raises the running client's window and leaves; one that finds the
    // lock held by a client too busy to answer says so and leaves.
    SingleInstance instance;
    switch (instance.start()) {
    case SingleInstance::Start::Raised:
        return 0;
    case SingleInstance::Start::Unanswered:
        tell(instance.why());
        return 1;
    case SingleInstance::Start::Running:
        if (!instance.why().isEmpty())
            tell(instance.why());
        break;
    }

    QUIBApp quib(QApplication::arguments());
    QObject::connect(&instance, &SingleInstance::raiseRequested, &quib, &QUIBApp::openWindow);
    quib.launch();
    return app.exec();
}
