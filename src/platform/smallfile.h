#pragma once
// Reads a small file that another program or the user hands us, without trusting what is
// at the path.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// The whole content when `path` is a regular file (a link to one counts) of at most
// `maxBytes` bytes; none for anything else. A FIFO, socket or device at the path is never
// waited on: it is opened without blocking and refused by its type.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes);

// Why a small file was refused, for the user: a file over the cap is told apart from one
// that cannot be read or is no text.
enum class SmallFileFault { unreadable, tooBig, notText };

// readSmallFile that also says why it refused, when `fault` is given.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 maxBytes, SmallFileFault* fault);

// The longest run of characters between two line feeds: what a text editor lays out as
// one block.
qsizetype longestLine(QStringView text);

// `bytes` as text for an editor: valid UTF-8 with no line longer than `maxLine`
// characters; none otherwise.
std::optional<QString> editorText(const QByteArray& bytes, qsizetype maxLine);

// readSmallFile, then editorText; `fault`, when given, says why it refused.
std::optional<QString> readSmallText(const QString& path, qint64 maxBytes, qsizetype maxLine,
                                     SmallFileFault* fault = nullptr);
