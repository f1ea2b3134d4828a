#pragma once
// The mark image the client names on the command line, read without trusting the path.

#include <QImage>
#include <QString>

namespace overlay {

// The mark is drawn 15 × 8 points: the shipped one is a 64-pixel PNG of about 2 KB. A file
// much bigger, or a picture much larger, is no mark, and decoding it would cost memory
// and time the panel has no use for.
inline constexpr qint64 maxMarkBytes = 256 * 1024;
inline constexpr int maxMarkSide = 512;

// The image at `path`; a null image when it is missing, not a regular file, too big,
// too large a picture or not an image at all. Never waits on a FIFO or device.
QImage readMark(const QString& path);

} // namespace overlay
