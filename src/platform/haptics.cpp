#include "haptics.h"

Haptics& Haptics::shared()
{
    static Haptics instance;
    return instance;
}

void Haptics::request(Kind kind)
{
    m_requests.append(kind);
    Q_EMIT requested(kind);
}
