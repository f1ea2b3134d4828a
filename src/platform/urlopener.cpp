#include "urlopener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
// A handler that has not failed by then has started a browser that is still loading.
constexpr int windowMs = 4000;

struct Settings
{
    UrlOpener::Handler handler;
    QString program;
    UrlOpener::Window window;
};

Settings& settings()
{
    static Settings s;
    return s;
}

// Handlers still running. None is a child of the application: a QProcess destroyed at exit
// kills its program, and a handler may be the browser itself, which must outlive the client.
QList<QProcess*>& running()
{
    static QList<QProcess*> live;
    return live;
}

bool systemOpen(const QUrl& url)
{
    // Qt says on stderr that it found no browser; the screen says it to the user instead.
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    const bool warned = category && category->isWarningEnabled();
    if (warned)
        category->setEnabled(QtWarningMsg, false);
    const bool opened = QDesktopServices::openUrl(url);
    if (warned)
        category->setEnabled(QtWarningMsg, true);
    return opened;
}

// The desktop's handler for `url`: a new e-mail has its own where there is one.
QString desktopProgram(const QUrl& url)
{
    if (!settings().program.isEmpty())
        return settings().program;
    if (url.scheme() == u"mailto") {
        if (QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email")); !mail.isEmpty())
            return mail;
    }
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

void tellScreen(QWidget* from, const QUrl& url)
{
    for (QWidget* w = from; w; w = w->parentWidget()) {
        UrlOpener::FailedEvent event(url);
        event.setAccepted(false);
        QCoreApplication::sendEvent(w, &event);
        if (event.isAccepted())
            break;
    }
}

// Starts `program` on the link and watches its exit without waiting on it. False when it
// failed before this returned; a later failure is told through `failed`.
bool watch(const QString& program, const QUrl& url, QObject* context, const UrlOpener::Failed& failed)
{
    struct State
    {
        bool decided = false;
        bool starting = true;
        bool failedAtOnce = false;
    };
    auto state = std::make_shared<State>();
    const QPointer<QObject> owner(context);
    const bool owned = context != nullptr;
    const auto fail = [state, owner, owned, failed, url] {
        if (std::exchange(state->decided, true))
            return;
        if (state->starting)
            state->failedAtOnce = true;
        if (failed && (!owned || owner))
            failed(url);
    };

    // Held by no screen either: a screen that closes must not end the browser it starts.
    auto* process = new QProcess;
    running().append(process);
    QObject::connect(process, &QObject::destroyed, [process] { running().removeOne(process); });
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, fail](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return; // an exit follows
                         fail();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, state, fail](int code, QProcess::ExitStatus status) {
                         if (code != 0 || status != QProcess::NormalExit)
                             fail();
                         state->decided = true;
                         process->deleteLater();
                     });
    const auto expire = [state] { state->decided = true; };
    if (settings().window)
        settings().window(process, expire);
    else
        QTimer::singleShot(windowMs, process, expire);
    process->start();
    state->starting = false;
    return !state->failedAtOnce;
}
} // namespace

QEvent::Type UrlOpener::FailedEvent::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

bool UrlOpener::open(const QUrl& url, QWidget* from)
{
    return open(url, from, [screen = QPointer<QWidget>(from)](const QUrl& u) {
        if (screen)
            tellScreen(screen, u);
    });
}

bool UrlOpener::open(const QUrl& url, QObject* context, Failed failed)
{
    const Settings& s = settings();
    bool opened = false;
    if (s.handler) {
        opened = s.handler(url);
    } else if (const QString program = desktopProgram(url); !program.isEmpty()) {
        return watch(program, url, context, failed);
    } else {
        opened = systemOpen(url);
    }
    if (!opened && failed)
        failed(url);
    return opened;
}

void UrlOpener::setHandler(Handler h)
{
    settings().handler = std::move(h);
}

void UrlOpener::setDesktopCommand(QString program)
{
    settings().program = std::move(program);
}

void UrlOpener::setWindow(Window window)
{
    settings().window = std::move(window);
}

int UrlOpener::running()
{
    return int(::running().size());
}

QString UrlOpener::failureText(const QUrl& url)
{
    return failureTitle() + QStringLiteral(": ") + url.toDisplayString();
}

QString UrlOpener::failureTitle()
{
    return QStringLiteral("Не удалось открыть ссылку");
}

QString UrlOpener::copyText(const QUrl& url)
{
    return url.toDisplayString();
}
