#pragma once
// The home screen's game-mode chip: a glass capsule that shows whether game mode is on
// and switches it with one click, and, while it is on and the tunnel is up, one live
// line on the game's ping with an optional hint on why it jumps.

#include "core/status.h"
#include "design/motion/quibanimatedvalue.h"
#include "model/vpnstatus.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class AppModel;
class GameModeSwitch;
class RevealSlot;
class LiveLine;
class QuibTextLabel;

struct GameModeChipLook
{
    int spacing = 10;         // between the capsule and the lines
    int padX = 16, padY = 10; // the capsule's label margins
    int itemGap = 8;          // glyph, title and badge
    int badgePadX = 7, badgePadY = 2;
    double glyph = 14;
    double onTint = 0.22, badgeOn = 0.35, badgeOff = 0.08, towardWhite = 0.35;
    int lineGlyph = 13, lineGap = 5;
    int sidePad = 16; // the lines keep off the window's edges, as the home's blocks do
    double springResponse = 0.25, springDamping = 0.85; // how changes of `on` animate
    QColor purple{175, 82, 222};
};

// The capsule itself: painted, so its glass, tint and badge follow the state at once.
class GameModeButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit GameModeButton(QWidget* parent = nullptr);
    // `animated`: the glass tint, label colour and badge fill move to the new state with
    // the chip's spring; otherwise they take it at once. The badge's text changes at once.
    void setOn(bool on, bool animated = false);
    bool on() const { return m_on; }
    // While the switch is out the capsule looks dimmed and reads as busy, yet keeps its
    // place in the Tab order and the focus: a press meanwhile is the chip's to ignore.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    // How far the look has moved toward on: 0 off, 1 on.
    double onAmount() const { return m_onness.value(); }
    QString badge() const;
    QColor labelColor() const; // the colour for the state it is in
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    QFont badgeFont() const;
    QColor onLabelColor() const;

    GameModeChipLook m_look;
    bool m_on = false;
    bool m_busy = false;
    bool m_hovered = false;
    QuibAnimatedValue m_onness{0.0};
};

class GameModeChip final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Игровой режим");
    static inline const QString onBadge = QStringLiteral("вкл");
    static inline const QString offBadge = QStringLiteral("выкл");
    static inline const QString tipWhenOn = QStringLiteral("Выключить игровой режим");
    static inline const QString tipWhenOff =
        QStringLiteral("Туннель перейдёт на сервер рядом с серверами игры, с самым низким и ровным пингом");

    struct Line
    {
        QString text;
        bool shaky = false;
        std::optional<QString> hint;
        // The running games the text starts with: what shortens when the line is narrow.
        QString games;
        bool operator==(const Line&) const = default;
    };

    explicit GameModeChip(AppModel& model, QWidget* parent = nullptr);

    // The line for a tunnel state and the status's game part; none while not connected.
    static std::optional<Line> line(VpnStatus vpn, const std::optional<GameStatus>& game);

    // What the chip switches: the position asked for, the request out.
    GameModeSwitch& gameMode() const { return *m_switch; }

    // The chip's blocks, for tests. The line and the hint fade in and out when game mode
    // is switched, and come and go at once when only the status changes.
    struct Parts
    {
        GameModeButton* button = nullptr;
        LiveLine* line = nullptr;
        QuibTextLabel* hint = nullptr;
        RevealSlot* lineSlot = nullptr;
        RevealSlot* hintSlot = nullptr;
    };
    const Parts& parts() const { return m_parts; }

private:
    void render();

    AppModel& m_model;
    GameModeChipLook m_look;
    GameModeSwitch* m_switch;
    Parts m_parts;
    std::optional<bool> m_shownOn;
};
