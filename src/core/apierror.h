#pragma once
// A failed request to the service and the mapping of its texts to user texts.

#include <QString>

#include <exception>
#include <optional>

struct APIError : std::exception
{
    QString message;               // the service's text, a fixed text, or "Ошибка <code>"
    std::optional<QString> reason; // the service's machine-readable reason

    APIError(QString m, std::optional<QString> r = std::nullopt) : message(std::move(m)), reason(std::move(r))
    {
    }

    // What a screen shows: human(message), looked up as a display text.
    QString errorDescription() const;
    const char* what() const noexcept override { return "APIError"; }

    // A service text turned into a user text; unmapped texts go to the system log.
    static QString human(const QString& message);
    // True when a raw service text reads as a Russian sentence and may be shown as it is.
    static bool looksHuman(const QString& text);
};
