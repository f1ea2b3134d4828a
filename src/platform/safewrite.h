#pragma once
// Replaces a file the client keeps only with a complete copy of its new content, so a
// full or failing disk never leaves an empty or cut file where a good one was.

#include <QByteArray>
#include <QString>

#include <optional>

// Writes `bytes` to a new file beside `path`, makes sure every byte reached the disk,
// then puts it in the place of what is at `path` (a link there is replaced, never
// followed). A file it replaces keeps its permissions. On any failure the new file is
// removed and `path` stays as it was: false, with the reason in `why` when given.
bool replaceFileWhole(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Writes all of `bytes` to the open file `fd` (again after an interruption), then makes
// sure they reached the disk; false with errno set on the first failure.
bool writeAllAndSync(int fd, const QByteArray& bytes);

namespace SafeWrite {
// The steps of a replacement, in order.
enum class Step { create, write, sync, close, rename };
// Tests make one step fail with `error` (an errno), as a failing device would; none to stop.
void failForTests(std::optional<Step> step, int error = 0);
} // namespace SafeWrite
