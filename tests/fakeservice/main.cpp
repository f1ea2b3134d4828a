// The fake service run by hand. With --demo it listens on the client's real address,
// writes the token file the client reads (root is needed for that path) and serves
// believable state. Otherwise: --port N and --token-file PATH.

#include "demoservice.h"

#include "core/core.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    QCommandLineOption demo(QStringLiteral("demo"),
                            QStringLiteral("Serve on 127.0.0.1:8777 with the real token file."));
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                            QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption tokenFile(QStringLiteral("token-file"), QStringLiteral("Where to write the token."),
                                 QStringLiteral("path"));
    QCommandLineOption loggedOut(
        QStringLiteral("logged-out"),
        QStringLiteral("Start with no account logged in (the login code is 123456)."));
    args.addOptions({demo, port, tokenFile, loggedOut});
    args.process(app);

    quint16 listenPort = args.value(port).toUShort();
    QString tokenPath = args.value(tokenFile);
    if (args.isSet(demo)) {
        listenPort = 8777;
        tokenPath = Core::defaultTokenPath;
    }

    FakeService service;
    if (!service.listen(listenPort)) {
        std::fprintf(stderr, "fakeservice: cannot listen on 127.0.0.1:%u\n", listenPort);
        return 1;
    }
    if (!tokenPath.isEmpty()) {
        const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QDir().mkpath(QFileInfo(tokenPath).path());
        QFile f(tokenPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "fakeservice: cannot write %s (root needed for the real path)\n",
                         qPrintable(tokenPath));
            return 1;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        f.write(token + '\n');
        f.close();
        service.setToken(token);
    }
    DemoService state(service);
    state.setLoggedIn(!args.isSet(loggedOut));
    std::printf("fakeservice: listening on %s\n", qPrintable(service.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
