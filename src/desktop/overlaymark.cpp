#include "overlaymark.h"

#include "platform/safewrite.h"
#include "platform/smallfile.h"
#include "platform/systemlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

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
    // The copy takes the place of whatever is at the path (an old mark, a link, a FIFO), and
    // never lands where a link points; a full disk leaves the path as it was.
    QString why;
    if (replaceFileWhole(path, bytes, &why))
        return path;
    static bool logged = false;
    if (!std::exchange(logged, true))
        SystemLog::write(QStringLiteral("QUIB: знак для оверлея не записан в %1 (%2)").arg(path, why));
    return {};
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
