#pragma once
// The ping test of the servers as the screens read it: the results by server name and
// the texts a test leaves on the message line or shows for a group.

#include "core/profiles.h"

#include <QHash>
#include <QString>

using ProbeMap = QHash<QString, ProbeResult>;

struct ProbeFacet
{
    static inline const QString disconnectToProbeText =
        QStringLiteral("Отключитесь, чтобы проверить скорость серверов");
    static inline const QString noServersProbedText =
        QStringLiteral("Список серверов пуст — обновите его на вкладке «Серверы»");
    // %@: the first error of the test, or noAnswerText.
    static inline const QString noServerAnsweredText =
        QStringLiteral("Ни один сервер не ответил на проверку пинга (%@). Попробуйте ещё раз или "
                       "подключитесь автоматически");
    static inline const QString noAnswerText = QStringLiteral("нет ответа");
    static inline const QString noLinkText = QStringLiteral("нет связи");
};
