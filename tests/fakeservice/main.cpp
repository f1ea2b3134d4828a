// The fake service run by hand. With --demo it listens on the client's real address,
// writes the token file the client reads (root is needed for that path) and serves
// believable state. Otherwise: --port N and --token-file PATH. It starts healthy; the
// other options name the states it can show instead (see --help).

#include "demoservice.h"

#include "core/core.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 0 is the end the event loop watches, index 1 the end the signal handler writes to. It is
// global because a signal handler receives no context pointer.
int quitPipe[2] = {-1, -1};

// Does nothing but write one byte, because write() may be called from a signal handler and Qt
// functions may not.
void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP end the event loop normally, so the token file is cleaned up.
void quitOnSignals(QCoreApplication& app)
{
    // Without the pair the signals keep their default action and end the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quitPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    // The byte is never read, as one is enough to end the loop. A signal that arrives before
    // app.exec() is not lost: its byte waits in the socket and ends the loop as soon as it starts.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the pair and the notifier are already there to take the byte.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

// Removes the token file only while it still holds the token this process wrote.
void removeOwnToken(const QString& path, const QByteArray& written)
{
    // The comparison covers the whole content, with the newline main() adds. If another instance
    // has written its own token there since, the file stays.
    QFile f(path);
    if (f.open(QIODevice::ReadOnly) && f.readAll() == written) {
        f.close();
        f.remove();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "A fake QUIB service. With no state option it is healthy: logged in, tunnel off, about thirty "
        "servers, a few notices, game mode on. The state options show the rest; they combine."));
    args.addHelpOption();
    QCommandLineOption demo(QStringLiteral("demo"),
                            QStringLiteral("Serve on 127.0.0.1:8777 with the real token file."));
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                            QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption tokenFile(QStringLiteral("token-file"), QStringLiteral("Where to write the token."),
                                 QStringLiteral("path"));
    QCommandLineOption stepMs(QStringLiteral("step-ms"),
                              QStringLiteral("How long each step of connecting takes."), QStringLiteral("ms"),
                              QStringLiteral("1200"));
    args.addOptions({demo, port, tokenFile, stepMs});
    DemoOptions::declare(args);
    args.process(DemoOptions::withSizes(app.arguments()));
    QString wrong;
    const DemoOptions options = DemoOptions::parse(args, &wrong);
    bool portRead = false;
    // The flag matters because a failed conversion gives 0, which would otherwise be taken as a
    // request for any free port; "70000" fails this way.
    quint16 listenPort = args.value(port).toUShort(&portRead);
    bool stepRead = false;
    const int stepMsValue = args.value(stepMs).toInt(&stepRead);
    // Each later check overwrites the message, so with several bad options only the last one found
    // is printed. Bad options exit with 2, failures to listen or to write the token with 1.
    if (!portRead)
        wrong = QStringLiteral("--port wants a port number, not \"%1\"").arg(args.value(port));
    if (!stepRead || stepMsValue < 0)
        wrong = QStringLiteral("--step-ms wants milliseconds, not \"%1\"").arg(args.value(stepMs));
    if (!wrong.isEmpty()) {
        std::fprintf(stderr, "fakeservice: %s\n", qPrintable(wrong));
        return 2;
    }

    QString tokenPath = args.value(tokenFile);
    // Takes precedence over --port and --token-file, though a malformed --port is still refused
    // above.
    if (args.isSet(demo)) {
        listenPort = 8777;
        tokenPath = Core::defaultTokenPath;
    }

    quitOnSignals(app);

    FakeService service;
    service.setKeepAlive(true);
    // Listening comes before the token file is touched: if a running instance holds the port, this
    // one leaves without overwriting that instance's token.
    if (!service.listen(listenPort)) {
        std::fprintf(stderr, "fakeservice: cannot listen on 127.0.0.1:%u\n", listenPort);
        return 1;
    }
    QByteArray writtenToken;
    // With no path no token is set, and requests are then accepted without one.
    if (!tokenPath.isEmpty()) {
        const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QDir().mkpath(QFileInfo(tokenPath).path());
        QFile f(tokenPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "fakeservice: cannot write %s (root needed for the real path)\n",
                         qPrintable(tokenPath));
            return 1;
        }
        // Set while the file is still empty, so the token is not written under whatever mode the
        // file had before.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        // The newline goes into the file only; the service compares against the bare token.
        writtenToken = token + '\n';
        f.write(writtenToken);
        f.close();
        service.setToken(token);
    }
    // Declared after the service, so it is destroyed first, while the service it refers to still
    // exists. Clients may already connect, but their requests wait until app.exec().
    DemoService state(service, options);
    state.setStepMs(stepMsValue);
    std::printf("fakeservice: listening on %s\n", qPrintable(service.baseUrl().toString()));
    // Output to a pipe is buffered, so without the flush a program that started this one could
    // wait in vain for the address, which it needs when the port was picked freely.
    std::fflush(stdout);
    const int code = app.exec();
    if (!writtenToken.isEmpty())
        removeOwnToken(tokenPath, writtenToken);
    return code;
}
