/*
 * Reads a regular file whole under a byte cap and, for text, checks it as UTF-8 with bounded
 * lines. readSmallText chains both steps: readSmallFile opens, checks and reads, then editorText
 * decodes and measures. An empty optional means refusal, whereas an empty file gives empty
 * content. The fault counts only after a refusal: it starts as unreadable and a successful read
 * leaves it so.
 */
#include "smallfile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes)
{
    return readSmallFile(path, maxBytes, nullptr);
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes, SmallFileFault* fault)
{
    SmallFileFault unused;
    SmallFileFault& why = fault ? *fault : unused;
    why = SmallFileFault::unreadable;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return std::nullopt;
    // The type is judged on the opened file itself, so nothing can be swapped in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_size > maxBytes)
        why = SmallFileFault::tooBig;
    if (regular && st.st_size <= maxBytes) {
        // One byte more than allowed tells a file that grew meanwhile.
        QByteArray data(qsizetype(maxBytes) + 1, Qt::Uninitialized);
        qsizetype have = 0;
        bool failed = false;
        // A read may return less than asked, so it repeats until end of file or a full buffer:
        // with a cap of 10 the buffer holds 11, and an eleventh byte means too big.
        while (have < data.size()) {
            const ssize_t n = ::read(fd, data.data() + have, size_t(data.size() - have));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            have += n;
        }
        if (!failed && have <= maxBytes) {
            data.truncate(have);
            out = std::move(data);
        } else if (!failed) {
            why = SmallFileFault::tooBig; // it grew past the cap while we read
        }
    }
    ::close(fd);
    return out;
}

qsizetype longestLine(QStringView text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    // For "ab\nc" the lengths are 2 and 1, then start is 5, past the size of 4, and the loop ends.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

std::optional<QString> editorText(const QByteArray& bytes, qsizetype maxLine)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The decoder replaces invalid bytes instead of stopping, so errors are asked for after
    // decoding.
    if (utf8.hasError() || longestLine(text) > maxLine)
        return std::nullopt;
    return text;
}

std::optional<QString> readSmallText(const QString& path, qint64 maxBytes, qsizetype maxLine,
                                     SmallFileFault* fault)
{
    const std::optional<QByteArray> bytes = readSmallFile(path, maxBytes, fault);
    if (!bytes)
        return std::nullopt;
    std::optional<QString> text = editorText(*bytes, maxLine);
    // The read succeeded and left the fault at unreadable, so the text refusal must overwrite it.
    if (!text && fault)
        *fault = SmallFileFault::notText;
    return text;
}
