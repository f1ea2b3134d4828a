#include "overlaymark.h"

#include "platform/smallfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString fileName = QStringLiteral("splash-mark.png");
const QString resource = QStringLiteral(":/splash-mark.png");

QString writtenFromResource()
{
    QFile in(resource);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString path = QDir(dir).filePath(fileName);
    // Read with the mark's own size as the cap: anything larger is already not the mark,
    // and a FIFO or device put there is refused without waiting on it.
    if (readSmallFile(path, bytes.size()) == bytes)
        return path;
    // Whatever is at the path goes first (an old mark, a link, a FIFO), so the copy lands at
    // the path itself and never where a link points.
    QFile::remove(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return {};
    return path;
}
} // namespace

QString overlayMarkPath()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
    if (QFileInfo(beside).isFile())
        return beside;
    const QString written = writtenFromResource();
    return written.isEmpty() ? beside : written;
}
