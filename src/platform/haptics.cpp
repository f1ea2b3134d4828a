#include "haptics.h"

Haptics& Haptics::shared()
{
    static Haptics instance;
    return instance;
}

void Haptics::request(Kind kind)
{
    // Only the recent requests are kept: enough for tests, bounded over a long run.
    constexpr qsizetype kept = 64;
    if (m_requests.size() == kept)
        m_requests.removeFirst();
    m_requests.append(kind);
    Q_EMIT requested(kind);
}
