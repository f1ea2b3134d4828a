#pragma once
// Game mode without widgets: the service's game report and the split state the hint is
// drawn from, the error line, a rescan under way, and the requests that change them.
// The screen polls `load` every 5 s while it is shown and draws from `changed`.

#include "core/gamesrecords.h"
#include "core/splitrecords.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

class Core;
struct Endpoint;

class GameMode final : public QObject
{
    Q_OBJECT
public:
    static inline const QString searchingText = QStringLiteral("Ищу игры…");
    static inline const QString foundText = QStringLiteral("Найдено игр: ");
    static inline const QString hintTail = QStringLiteral(
        ": серверы в России. Включите «Список QUIB» в «Сайтах мимо туннеля» — игра пойдёт мимо туннеля, без "
        "лишней задержки.");
    static constexpr std::chrono::milliseconds pollPeriod{5000};

    // The colour of the status line.
    enum class Tone { hint, orange, teal, blue };
    struct StatusLine
    {
        QString text;
        QString symbol;
        Tone tone;
        bool operator==(const StatusLine&) const = default;
    };

    explicit GameMode(Core& core, QObject* parent = nullptr);

    static std::optional<StatusLine> status(const GamesState& info);
    static QString subtitle(const DesktopGame& game, const GamesState& info);
    // The hint's text, when it is drawn.
    static std::optional<QString> russiaHint(const GamesState& info, const std::optional<SplitState>& split);
    QString countLine() const;

    QCoro::Task<> load();
    QCoro::Task<> rescan();
    QCoro::Task<> update(bool enabled);
    // Posts the split state with the service's list switched on; `shown` is the state the
    // hint was drawn from.
    QCoro::Task<> enableRussiaDirect(SplitState shown);

    const std::optional<GamesState>& info() const { return m_info; }
    const std::optional<SplitState>& split() const { return m_split; }
    const std::optional<QString>& error() const { return m_error; }
    bool rescanning() const { return m_rescanning; }

Q_SIGNALS:
    void changed();

private:
    // Asks the service for its game report: the reply becomes the report and clears the
    // error line, a failure goes on the error line.
    template <class Body> QCoro::Task<> askGames(const Endpoint& to, Body body, QString query);

    Core& m_core;
    std::optional<GamesState> m_info;
    std::optional<SplitState> m_split;
    std::optional<QString> m_error;
    bool m_rescanning = false;
};
