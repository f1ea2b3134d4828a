#pragma once
// The account flows' own texts: what a refused login, code, sign-out or deletion shows
// when the service names no reason of its own.

#include <QString>

struct AccountFacet
{
    static inline const QString passwordRefusedText = QStringLiteral("Не удалось войти");
    static inline const QString keyRefusedText = QStringLiteral("Ключ не подошёл");
    static inline const QString codeRefusedText = QStringLiteral("Код не подошёл");
    static inline const QString codeWaitText = QStringLiteral("Подождите 15 секунд и попробуйте снова");
    static inline const QString checkEmailText = QStringLiteral("Проверьте адрес почты");
    static inline const QString signOutFailedText = QStringLiteral("Не удалось выйти");
    static inline const QString deleteFailedText = QStringLiteral("Не удалось удалить аккаунт");
};
