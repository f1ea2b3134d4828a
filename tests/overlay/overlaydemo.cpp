// By hand: a fake service whose status reports a running game with a changing ping for
// --game-seconds, then no game. Writes its token to --token-file.
//   quib-overlay-demo --port 18777 --token-file /tmp/ui-token --game-seconds 20

#include "fakeservice/fakeservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// Sets everything up before the event loop starts, since the service answers its first poll only
// once app.exec() runs. A port that cannot be listened on, or a token file that cannot be written,
// ends the program with 1.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tokenFile(QStringLiteral("token-file"),
                                       QStringLiteral("Where to write the token."), QStringLiteral("path"));
    const QCommandLineOption gameSeconds(QStringLiteral("game-seconds"),
                                         QStringLiteral("How long the game runs."), QStringLiteral("seconds"),
                                         QStringLiteral("20"));
    args.addOptions({port, tokenFile, gameSeconds});
    args.process(app);

    FakeService service;
    if (!service.listen(args.value(port).toUShort())) {
        std::fprintf(stderr, "overlay-demo: cannot listen\n");
        return 1;
    }
    const QByteArray token = "overlay-demo-token";
    if (args.isSet(tokenFile)) {
        QDir().mkpath(QFileInfo(args.value(tokenFile)).path());
        QFile f(args.value(tokenFile));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "overlay-demo: cannot write the token file\n");
            return 1;
        }
        // The newline ends the line and is not part of the token, so a reader has to strip it.
        // Without --token-file, setToken() is not called at all.
        f.write(token + '\n');
        service.setToken(token);
    }

    // Counted from here, not from the first poll: 20 gives 20000 ms. A value that is not a number
    // reads as 0, so no game is ever reported.
    const QDeadlineTimer gameEnds(args.value(gameSeconds).toInt() * 1000);
    int tick = 0;
    service.on(Endpoints::status, [&](const FakeService::Request&) {
        if (gameEnds.hasExpired())
            return FakeService::Reply::json(R"({"connected":true,"game":{"running":[],"samples":0}})");
        // Good, then middle, then bad, a few polls each.
        static const int rtts[] = {38, 41, 36, 88, 92, 140, 133};
        // Each value serves two polls: ticks 0 and 1 give 38, ticks 12 and 13 give 133, and tick
        // 14 starts over at 38.
        const int rtt = rtts[(tick++ / 2) % 7];
        return FakeService::Reply::json(
            QStringLiteral(
                R"({"connected":true,"game":{"running":["cs2"],"samples":20,"rttMs":%1,"jitterMs":4,"lost":0}})")
                .arg(rtt)
                .toUtf8());
    });
    std::printf("overlay-demo: listening on 127.0.0.1:%u\n", service.port());
    // Into a pipe or a file stdout is buffered in blocks, so without the flush the line could stay
    // unseen while the loop runs.
    std::fflush(stdout);
    return app.exec();
}
