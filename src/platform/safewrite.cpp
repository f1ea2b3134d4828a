/*
 * Replaces a file by writing a temporary one beside it, syncing, closing and renaming it over the
 * target, so a reader finds either the old content or the new. Each step first asks injected(),
 * whose process-wide setting comes from failForTests(). A failure after creation removes the
 * temporary file.
 */
#include "safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::optional<SafeWrite::Step> failingStep;
int failingError = 0;

// Whether a test made this step fail; errno then says how.
bool injected(SafeWrite::Step step)
{
    // An empty optional equals no step, so nothing is injected by default.
    if (failingStep != step)
        return false;
    errno = failingError;
    return true;
}

// O_EXCL refuses a name that exists, and only that case is retried, with a new random suffix. The
// name stays in the target's folder because rename() cannot cross file systems.
int openNew(const QByteArray& path, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = path + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part: of 10 bytes, 4 taken leaves 6 to send from offset 4.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so the caller would report a stale reason.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

bool writeAllAndSync(int fd, const QByteArray& bytes)
{
    return writeAll(fd, bytes) && ::fsync(fd) == 0;
}

void SafeWrite::failForTests(std::optional<Step> step, int error)
{
    failingStep = step;
    failingError = error;
}

bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* why)
{
    using SafeWrite::Step;
    const QByteArray native = QFile::encodeName(path);
    const auto refuse = [&](const char* what, int err) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(QString::fromUtf8(what),
                                                QString::fromLocal8Bit(std::strerror(err)));
        return false;
    };
    if (native.isEmpty())
        return refuse("запись", ENOENT);
    // A file being replaced keeps its permissions; a new one gets what the umask allows.
    struct stat old
    {
    };
    // lstat() does not follow links, so a link at the path counts as a new file and takes the 0666
    // mode.
    const bool replacing = ::lstat(native.constData(), &old) == 0 && S_ISREG(old.st_mode);
    QByteArray temporary;
    const int fd =
        injected(Step::create) ? -1 : openNew(native, replacing ? (old.st_mode & 07777) : 0666, temporary);
    if (fd < 0)
        return refuse("создание", errno);
    // The umask cuts the mode given to open(): under 022, 0664 would become 0644.
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    // The device's verdict comes from write, fsync and close each; any one failing leaves
    // the old file in place.
    const auto cancel = [&](const char* what) {
        // Saved first, since close() and unlink() may overwrite it.
        const int err = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return refuse(what, err);
    };
    if (injected(Step::write) || !writeAll(fd, bytes))
        return cancel("запись");
    if (injected(Step::sync) || ::fsync(fd) != 0)
        return cancel("сброс на диск");
    const bool closed = ::close(fd) == 0;
    // The descriptor is really closed even when a test fails this step, and a failed close is not
    // repeated.
    if (injected(Step::close) || !closed) {
        const int err = errno;
        ::unlink(temporary.constData());
        return refuse("закрытие", err);
    }
    if (injected(Step::rename) || ::rename(temporary.constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(temporary.constData());
        return refuse("замена", err);
    }
    // The new name itself reaches the disk with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The replacement has already happened, so failing to sync the folder is not reported.
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
