#pragma once
// What a reply is told apart by, instead of keeping its bytes: its length and two hashes
// under seeds drawn once per run, which the service cannot know, so it cannot make a
// changed reply pass for the one before. Worked out where the reply is read, so a large
// one is hashed off the GUI thread.

#include <QByteArrayView>

struct ReplyDigest
{
    qsizetype size = 0;
    size_t first = 0, second = 0;
    bool operator==(const ReplyDigest&) const = default;
};

ReplyDigest replyDigest(QByteArrayView reply);
