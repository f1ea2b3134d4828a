// Stands in for quib-overlay in tests: logs its launch (pid, argument count, first
// argument) and the terminate signal to the file named by QUIB_DUMMY_OVERLAY_LOG, then
// waits to be ended.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
int logFd = -1;
char termLine[64];
size_t termLength = 0;

void onTerm(int)
{
    if (logFd >= 0)
        (void)!write(logFd, termLine, termLength);
    _exit(0);
}
} // namespace

int main(int argc, char** argv)
{
    const char* path = std::getenv("QUIB_DUMMY_OVERLAY_LOG");
    if (path)
        logFd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    termLength = size_t(std::snprintf(termLine, sizeof termLine, "term %d\n", int(getpid())));
    std::signal(SIGTERM, onTerm);

    char line[4096];
    const int n = std::snprintf(line, sizeof line, "start %d %d %s\n", int(getpid()), argc - 1,
                                argc > 1 ? argv[1] : "");
    if (logFd >= 0 && n > 0)
        (void)!write(logFd, line, std::strlen(line));
    for (;;)
        pause();
}
