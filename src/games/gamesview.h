#pragma once
// Game mode: what the service knows of the games on this computer, the game-mode and
// overlay switches, a rescan, one line on the server chosen for the running game, and
// an offer to send games with servers in Russia past the tunnel. Polls every 5 s while
// it is on screen.

#include "core/gamesrecords.h"

#include "core/splitrecords.h"
#include "notices/noticewait.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class Core;
class GlyphView;
class IconCache;
class PollLoop;
class QHBoxLayout;
class QVBoxLayout;
class QuibGlassButton;
class QuibTextLabel;
class SettingsError;
class SettingsSection;
class SettingsToggle;
class TitledFrame;

struct GamesLook
{
    int blockSpacing = 20, headerGap = 8, spinner = 22, spinnerTop = 40, spinnerGap = 10;
    int rowPadX = 14, rowPadY = 8, rowSpacing = 12, lineSpacing = 2;
    int lineGlyph = 14, lineGap = 6, linePad = 6, hintGap = 10;
    QColor systemBlue{0, 122, 255};
};

class GamesView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Игровой режим");
    static inline const QString searchingText = QStringLiteral("Ищу игры…");
    static inline const QString foundText = QStringLiteral("Найдено игр: ");
    static inline const QString refreshText = QStringLiteral("Обновить");
    static inline const QString introText = QStringLiteral(
        "Игры находятся сами — в Steam, Epic, Battle.net, Rockstar, EA, Ubisoft и Xbox. Запустили игру — туннель "
        "переходит на сервер рядом с серверами игры, с самым низким и ровным пингом.");
    static inline const QString modeText = QStringLiteral("Игровой режим");
    static inline const QString onText = QStringLiteral("Включён");
    static inline const QString offText = QStringLiteral("Выключен");
    static inline const QString overlayText = QStringLiteral("Пинг поверх игры");
    static inline const QString overlayNote = QStringLiteral("Знак QUIB и пинг в углу экрана, пока идёт игра");
    static inline const QString hereText = QStringLiteral("На этом компьютере");
    static inline const QString noneText =
        QStringLiteral("Игр на компьютере не нашлось. Поставили игру — нажмите «Обновить».");
    static inline const QString enableText = QStringLiteral("Включить");
    static inline const QString hintTail = QStringLiteral(
        ": серверы в России. Включите «Список QUIB» в «Сайтах мимо туннеля» — игра пойдёт мимо туннеля, без "
        "лишней задержки.");
    static constexpr double readTimeout = 10, rescanTimeout = 30, switchTimeout = 10, splitTimeout = 20; // seconds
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

    GamesView(Core& core, IconCache& icons, QWidget* parent = nullptr);
    ~GamesView() override;

    // Tests pace the poll with a sleeper they wake.
    void setSleeper(NoticeWait::Sleeper sleeper);

    QCoro::Task<> load();
    QCoro::Task<> rescan();
    QCoro::Task<> update(bool enabled);
    // Posts the split state with the service's list switched on; `shown` is the state the
    // hint was drawn from.
    QCoro::Task<> enableRussiaDirect(SplitState shown);

    static std::optional<StatusLine> status(const GamesState& info);
    static QString subtitle(const DesktopGame& game, const GamesState& info);
    // The hint's text, when it is drawn.
    static std::optional<QString> russiaHint(const GamesState& info, const std::optional<SplitState>& split);
    QString countLine() const;

    const std::optional<GamesState>& info() const { return m_info; }
    const std::optional<SplitState>& split() const { return m_split; }
    const std::optional<QString>& error() const { return m_error; }
    bool rescanning() const { return m_rescanning; }
    bool polling() const;

    // What is on screen.
    QString countShown() const;
    QuibGlassButton* refreshButton() const { return m_refresh; }
    QString errorShown() const;
    bool spinnerShown() const;
    bool contentShown() const;
    SettingsToggle* modeToggle() const { return m_mode; }
    SettingsToggle* overlayToggle() const { return m_overlay; }
    QString statusShown() const; // empty without a line
    QColor statusColor() const;
    QString hintShown() const;   // empty without the hint
    QuibGlassButton* hintButton() const { return m_hintButton; }
    // One entry per game row: "name|subtitle|icon path or -".
    QStringList rowsShown() const;
    QString noneShown() const;
    TitledFrame* frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Asks the service for its game report: the reply becomes the report and clears the
    // error line, a failure goes on the error line.
    template <class Body>
    QCoro::Task<> askGames(QString method, QString path, Body body, double timeout);
    void render();
    void renderGames();
    void setError(std::optional<QString> error);

    Core& m_core;
    IconCache& m_icons;
    GamesLook m_look;
    std::optional<GamesState> m_info;
    std::optional<SplitState> m_split;
    std::optional<QString> m_error;
    bool m_rescanning = false;
    PollLoop* m_poll;

    TitledFrame* m_frame;
    QuibTextLabel* m_count;
    QuibGlassButton* m_refresh;
    SettingsError* m_errorLine;
    QWidget* m_spinnerRow;
    QWidget* m_content;
    SettingsToggle* m_mode;
    SettingsToggle* m_overlay;
    QWidget* m_statusRow;
    GlyphView* m_statusGlyph;
    QuibTextLabel* m_statusText;
    QWidget* m_hint;
    QuibTextLabel* m_hintText;
    QuibGlassButton* m_hintButton;
    QVBoxLayout* m_gamesHolder;
    SettingsSection* m_gamesSection = nullptr;
    QuibTextLabel* m_none;
    QStringList m_rowsShown;
};
