#pragma once
// What the demo service shows. A default-constructed set is the quiet state that tests
// build on: logged in, tunnel off, no notices. The hand-run demo starts from healthy()
// and turns on the states named on its command line.

#include <QString>
#include <QStringList>

class QCommandLineParser;

struct DemoOptions
{
    bool loggedOut = false;
    bool connected = false;
    bool notices = false;         // a few everyday notices in the feed
    bool importantNotice = false; // one of them is a warning that pops up over the window
    bool updateRequired = false;
    bool crashed = false; // the previous run ended with an error; a report is offered
    bool specialMode = false;
    QString postQuantum; // empty, or one of postQuantumStates
    bool ownDown = false;
    bool connectFails = false;
    bool serviceErrors = false;
    int manyServers = 0;
    int manyNotices = 0;
    int manyConnections = 0;
    int manySites = 0;
    int manyApps = 0;

    static inline const QStringList postQuantumStates = {QStringLiteral("on"), QStringLiteral("missing"),
                                                         QStringLiteral("retrying"),
                                                         QStringLiteral("failed")};

    // A healthy client, as a newcomer should first see it.
    static DemoOptions healthy();

    // Declares every state as an option of `parser`.
    static void declare(QCommandLineParser& parser);
    // A list option given bare ("--many-notices") gets its usual size, since the parser
    // wants a value for it; one followed by a word ("--many-notices 2000") keeps it as its value.
    static QStringList withSizes(QStringList arguments);
    // The states asked for on top of healthy(); an error text when a value is wrong or
    // a word stands where no option takes one.
    static DemoOptions parse(const QCommandLineParser& parser, QString* error);
};
