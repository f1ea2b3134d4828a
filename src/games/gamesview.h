#pragma once
// Game mode: what the service knows of the games on this computer, the game-mode and
// overlay switches, a rescan, one line on the server chosen for the running game, and
// an offer to send games with servers in Russia past the tunnel. Polls every 5 s while
// it is on screen; what it shows and asks for is `GameMode`'s.

#include "platform/scopedwait.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class Core;
class GameMode;
class GlyphView;
class IconCache;
class PollLoop;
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

class GamesView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Игровой режим");
    static inline const QString refreshText = QStringLiteral("Обновить");
    static inline const QString introText =
        QStringLiteral("Игры находятся сами — в Steam, Epic, Battle.net, Rockstar, EA, Ubisoft и Xbox. "
                       "Запустили игру — туннель "
                       "переходит на сервер рядом с серверами игры, с самым низким и ровным пингом.");
    static inline const QString modeText = QStringLiteral("Игровой режим");
    static inline const QString onText = QStringLiteral("Включён");
    static inline const QString offText = QStringLiteral("Выключен");
    static inline const QString overlayText = QStringLiteral("Пинг поверх игры");
    static inline const QString overlayNote =
        QStringLiteral("Знак QUIB и пинг в углу экрана, пока идёт игра");
    static inline const QString hereText = QStringLiteral("На этом компьютере");
    static inline const QString noneText =
        QStringLiteral("Игр на компьютере не нашлось. Поставили игру — нажмите «Обновить».");
    static inline const QString enableText = QStringLiteral("Включить");

    // The blocks of the screen, for tests; `rows` holds one entry per game row:
    // "name|subtitle|icon path or -".
    struct Parts
    {
        TitledFrame* frame = nullptr;
        QuibTextLabel* count = nullptr;
        QuibGlassButton* refresh = nullptr;
        SettingsError* error = nullptr;
        QWidget* spinner = nullptr;
        QWidget* content = nullptr;
        SettingsToggle* mode = nullptr;
        SettingsToggle* overlay = nullptr;
        QWidget* status = nullptr;
        GlyphView* statusGlyph = nullptr;
        QuibTextLabel* statusText = nullptr;
        QWidget* hint = nullptr;
        QuibTextLabel* hintText = nullptr;
        QuibGlassButton* hintButton = nullptr;
        SettingsSection* games = nullptr; // none without games
        QuibTextLabel* none = nullptr;
        QStringList rows;
    };

    GamesView(Core& core, IconCache& icons, QWidget* parent = nullptr);
    ~GamesView() override;

    // Tests pace the poll with a sleeper they wake.
    void setSleeper(ScopedWait::Sleeper sleeper);
    bool polling() const;

    GameMode& mode() const { return *m_mode; }
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void renderGames();

    GameMode* m_mode;
    IconCache& m_icons;
    GamesLook m_look;
    PollLoop* m_poll;
    QVBoxLayout* m_gamesHolder;
    Parts m_parts;
};
