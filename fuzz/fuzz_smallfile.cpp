// The bounded reader on arbitrary file contents: what it hands an editor is exactly the
// file's text, valid UTF-8 with no line past the bound, the same read from disk or not.

#include "platform/smallfile.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {
constexpr qsizetype maxLine = 64;
constexpr qint64 maxBytes = 4096;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> text = editorText(bytes, maxLine);
    // A leading byte-order mark is dropped; everything else comes through unchanged.
    const QByteArray bom("\xef\xbb\xbf");
    const QByteArray expected = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;
    if (text && (text->toUtf8() != expected || longestLine(*text) > maxLine))
        std::abort();

    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_smallfile.%1").arg(::getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    const std::optional<QString> read = readSmallText(path, maxBytes, maxLine);
    const bool fits = qint64(size) <= maxBytes;
    if (read != (fits ? text : std::nullopt))
        std::abort();
    return 0;
}
