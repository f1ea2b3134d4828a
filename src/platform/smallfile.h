#pragma once
// Reads a small file that another program writes, without trusting what is at the path.

#include <QByteArray>
#include <QString>

#include <optional>

// The whole content when `path` is a regular file (a link to one counts) of at most
// `maxBytes` bytes; none for anything else. A FIFO, socket or device at the path is never
// waited on: it is opened without blocking and refused by its type.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes);
