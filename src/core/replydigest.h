#pragma once
// What a reply is told apart by, instead of keeping its bytes: its length and two hashes
// under seeds drawn once per run, which the service cannot know, so it cannot make a
// changed reply pass for the one before. Worked out where the reply is read, so a large
// one is hashed off the GUI thread.

#include <QByteArrayView>
#include <QList>

#include <optional>

struct ReplyDigest
{
    qsizetype size = 0;
    size_t first = 0, second = 0;
    bool operator==(const ReplyDigest&) const = default;
};

ReplyDigest replyDigest(QByteArrayView reply);
size_t qHash(const ReplyDigest& digest, size_t seed = 0) noexcept;

// The elements of the array in a reply that is exactly one object with one member,
// {"<name>": [...]}, each as written; none for a reply of any other shape, which is then
// read whole. Only the structure is checked: an element is still read by the decoder,
// so a list that changed in a few elements is read in those alone.
std::optional<QList<QByteArrayView>> arrayElements(QByteArrayView reply, QByteArrayView name);
