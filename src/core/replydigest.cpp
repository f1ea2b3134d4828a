#include "replydigest.h"

#include <QHashFunctions>
#include <QRandomGenerator>

ReplyDigest replyDigest(QByteArrayView reply)
{
    static const size_t firstSeed = size_t(QRandomGenerator::system()->generate64());
    static const size_t secondSeed = size_t(QRandomGenerator::system()->generate64());
    return ReplyDigest{reply.size(), qHashBits(reply.data(), size_t(reply.size()), firstSeed),
                       qHashBits(reply.data(), size_t(reply.size()), secondSeed)};
}
