#include "markimage.h"

#include "platform/smallfile.h"

#include <QBuffer>
#include <QImageReader>

namespace overlay {

QImage readMark(const QString& path)
{
    if (path.isEmpty())
        return {};
    std::optional<QByteArray> bytes = readSmallFile(path, maxMarkBytes);
    if (!bytes)
        return {};
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header, before any pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxMarkSide || size.height() > maxMarkSide)
        return {};
    return reader.read();
}

} // namespace overlay
