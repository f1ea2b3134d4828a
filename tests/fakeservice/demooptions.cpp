/*
 * Turns command-line options into a DemoOptions by way of two tables, so a new switch or list size
 * takes one table entry and its field. The order matters: declare() tells the parser the options,
 * withSizes() completes the bare sizes in the arguments, and only after the parser has read those
 * can parse() pick up the result. The post-quantum state takes a word instead of a number and is
 * handled outside the tables.
 */
#include "demooptions.h"

#include <QCommandLineParser>

namespace {

struct Flag
{
    const char* name;
    const char* help;
    // Points to the member the switch sets, so one loop can write them all.
    bool DemoOptions::*field;
};

const Flag flags[] = {
    {"logged-out", "Start with no account logged in (the login code is 123456).", &DemoOptions::loggedOut},
    {"connected", "Start with the tunnel up.", &DemoOptions::connected},
    {"update-required", "This version is no longer supported: the update screen comes first.",
     &DemoOptions::updateRequired},
    {"crashed", "The previous run ended with an error: home offers to send a report.", &DemoOptions::crashed},
    {"important-notice", "An unread warning in the notices pops up over the window.",
     &DemoOptions::importantNotice},
    {"special-mode", "The tunnel is up in the special mode for restricted networks, with its traffic quota.",
     &DemoOptions::specialMode},
    {"own-down", "The user's own servers do not answer.", &DemoOptions::ownDown},
    {"connect-fails", "Every connect fails; home offers to find a working server.",
     &DemoOptions::connectFails},
    {"service-errors", "The service answers every request but its status with an internal error.",
     &DemoOptions::serviceErrors},
};

struct Size
{
    const char* name;
    const char* what;
    // Filled in by withSizes() when the option comes without a number.
    int usual;
    int DemoOptions::*field;
};

const Size sizes[] = {
    {"many-servers", "servers in the list", 1000, &DemoOptions::manyServers},
    {"many-notices", "notices in the feed", 10000, &DemoOptions::manyNotices},
    {"many-connections", "open connections", 10000, &DemoOptions::manyConnections},
    {"many-sites", "sites in the journal", 5000, &DemoOptions::manySites},
    {"many-apps", "apps that may go past the tunnel", 300, &DemoOptions::manyApps},
};

const char* const postQuantumName = "post-quantum";

} // namespace

DemoOptions DemoOptions::healthy()
{
    DemoOptions o;
    o.notices = true;
    return o;
}

void DemoOptions::declare(QCommandLineParser& parser)
{
    for (const Flag& f : flags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(f.name), QString::fromUtf8(f.help)));
    parser.addOption(QCommandLineOption(
        QString::fromLatin1(postQuantumName),
        QStringLiteral(
            "Post-quantum protection is asked for and: on (the tunnel up with it), missing (up, "
            "but the server lacks it), retrying (the service is still trying), failed (it gave up; "
            "home offers to connect without it)."),
        QStringLiteral("state")));
    // Each size is declared as taking a value, so the parser alone would refuse a bare one at the
    // end or swallow the next option as its number.
    for (const Size& s : sizes)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(s.name),
                               QStringLiteral("A long list: N %1 (%2 when bare).").arg(s.what).arg(s.usual),
                               QStringLiteral("N")));
}

// Has to run before the parser sees the arguments. A bare --many-apps at the end or before another
// option becomes --many-apps=300, while --many-apps=50 equals no name and stays.
QStringList DemoOptions::withSizes(QStringList arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // "--many-apps 10000": the next argument is the size, and the parser takes it so.
        const bool valueFollows = i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u'-');
        for (const Size& s : sizes)
            if (arguments.at(i) == QStringLiteral("--") + QString::fromLatin1(s.name) && !valueFollows)
                arguments[i] += u'=' + QString::number(s.usual);
    }
    return arguments;
}

// Keeps going after a mistake, so the last message is the one left in error. On success error is
// not written, so the caller has to pass it in empty to tell the two apart.
DemoOptions DemoOptions::parse(const QCommandLineParser& parser, QString* error)
{
    DemoOptions o = healthy();
    // No option takes a word after it but the sizes and the post-quantum state: anything
    // else there was meant as something and is not read.
    if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty())
        *error = QStringLiteral("\"%1\" is not an option; see --help").arg(stray.first());
    // Writes false for an absent switch too, so whatever turns a field on by itself has to come
    // after this loop.
    for (const Flag& f : flags)
        o.*f.field = parser.isSet(QString::fromLatin1(f.name));
    for (const Size& s : sizes) {
        const QString name = QString::fromLatin1(s.name);
        if (!parser.isSet(name))
            continue;
        bool ok = false;
        const int n = parser.value(name).toInt(&ok);
        // toInt() gives 0 for text that is not a number, so ok is what tells that from a real 0,
        // which is a valid count.
        if (!ok || n < 0)
            *error = QStringLiteral("--%1 wants a count, not \"%2\"").arg(name, parser.value(name));
        o.*s.field = n;
    }
    const QString pq = QString::fromLatin1(postQuantumName);
    if (parser.isSet(pq)) {
        // "retrying" and "failed" leave connected as the switches set it; "on" and "missing" turn
        // it on below.
        o.postQuantum = parser.value(pq);
        if (!postQuantumStates.contains(o.postQuantum))
            *error =
                QStringLiteral("--%1 is one of: %2").arg(pq, postQuantumStates.join(QStringLiteral(", ")));
    }
    // The states that exist only with the tunnel up start with it up.
    if (o.specialMode || o.postQuantum == u"on" || o.postQuantum == u"missing")
        o.connected = true;
    if (o.importantNotice || o.manyNotices > 0)
        o.notices = true;
    return o;
}
