/*
 * Turns a failure text into one a user can read. human() is an ordered chain in which the first
 * match wins: fixed beginnings, fixed fragments, connection and service errors, then looksHuman(),
 * which lets a Russian sentence through unchanged. What is left gets a general text.
 * errorDescription() runs the stored message through this chain and then through L().
 */
#include "apierror.h"

#include "core/l10n.h"
#include "platform/systemlog.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

const QString cannotReach =
    QStringLiteral("Не получилось связаться с сервером QUIB. Проверьте интернет и попробуйте снова");

// Both texts may hold Cyrillic as UTF-8 bytes, so they are read with fromUtf8; read as Latin-1,
// such a match would never be found.
struct Mapping
{
    const char* match;
    const char* text;
};

const Mapping prefixes[] = {
    {"нет интернета", "Нет интернета"},
    {"оператор показывает свою страницу",
     "Похоже, у оператора закончились деньги или трафик. Пополните счёт"},
    {"сеть Wi-Fi просит войти", "Войдите в сеть Wi-Fi"},
    {"интернет есть, но наши серверы", "Интернет есть, но наши серверы недоступны в этой сети"},
};

// Searched anywhere in the message, in this order, case included. This has to run before the "api:
// " test in human(): "api: нет подписки" also begins that way and would otherwise be reported as
// an unreachable server.
const Mapping contained[] = {
    {"api: нет подписки", "Подписки нет. Бесплатный тариф — на главном экране"},
    {"подписка ещё не выдана",
     "Подписка ещё не активна. Если вы только что вошли — подождите минуту и попробуйте снова"},
    {"предел устройств", "В подписке уже максимум устройств. Отвяжите лишнее в Настройках → Устройства"},
    {"превышен лимит запросов", "Слишком много попыток. Подождите минуту и попробуйте снова"},
    {"сервис временно недоступен", "Сервис временно недоступен. Попробуйте чуть позже"},
    {"неверный или отозванный токен", "Вход устарел — войдите снова"},
    {"устройство отозвано", "Это устройство отвязано от подписки — войдите снова"},
    {"аккаунт удалён", "Аккаунт удалён"},
    {"код входа истёк", "Код истёк — запросите новый"},
    {"вход ещё не подтверждён", "Вход ещё не подтверждён на другом устройстве"},
    {"cooldown", "Код уже отправлен. Новый можно запросить чуть позже"},
};

const char* const networkMarkers[] = {"dial tcp",           "context deadline", "i/o timeout",
                                      "connection refused", "no route to host", "network is unreachable",
                                      "TLS handshake"};

bool isBasicCyrillic(char32_t c)
{
    // ё and Ё lie outside the ranges а-я and А-Я in Unicode, so they are tested by themselves.
    return (c >= U'а' && c <= U'я') || (c >= U'А' && c <= U'Я') || c == U'ё' || c == U'Ё';
}

} // namespace

QString APIError::human(const QString& message)
{
    for (const auto& m : prefixes)
        if (message.startsWith(QString::fromUtf8(m.match)))
            return QString::fromUtf8(m.text);
    for (const auto& m : contained)
        if (message.contains(QString::fromUtf8(m.match)))
            return QString::fromUtf8(m.text);
    // Comes after the tables, so a "mobile: " message holding a known fragment still gets the more
    // exact text.
    if (message.startsWith(QLatin1String("mobile: ")))
        return QStringLiteral("Не удалось подключиться");
    for (const char* marker : networkMarkers)
        if (message.contains(QLatin1String(marker)))
            return cannotReach;
    if (message.startsWith(QLatin1String("api: ")) || message.startsWith(QStringLiteral("Ошибка ")))
        return cannotReach;
    if (looksHuman(message))
        return message;
    SystemLog::write(QStringLiteral("QUIB: ошибка ядра: %1").arg(message));
    return QStringLiteral("Не получилось. Попробуйте ещё раз");
}

bool APIError::looksHuman(const QString& text)
{
    // Lengths and letters count user-perceived characters, not code units.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype letters = 0;
    qsizetype cyrillic = 0;
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString cluster = text.mid(start, end - start);
        start = end;
        ++characters;
        const QList<uint> points = cluster.toUcs4();
        if (points.isEmpty())
            continue;
        if (QChar::isLetter(points.first())) {
            ++letters;
            // A letter written as several code points, such as й made of и and a combining breve,
            // counts as a letter but not as Cyrillic.
            if (points.size() == 1 && isBasicCyrillic(points.first()))
                ++cyrillic;
        }
    }
    // Exactly 200 characters still pass.
    if (characters > 200)
        return false;
    // One colon is normal in a sentence; two or more suggest a chain of wrapped errors.
    if (text.count(u':') > 1)
        return false;
    if (text.contains(QLatin1String("://")) || text.contains(QLatin1String("0x")))
        return false;
    if (letters == 0)
        return false;
    // More than half of the letters must be Cyrillic: with 10 letters, 6 pass (10 < 12) and 5 do
    // not (10 < 10).
    return letters < 2 * cyrillic;
}

QString APIError::errorDescription() const
{
    return L(human(message));
}
