#pragma once
// The home tab: the power control, the state title with the status pill and the lines
// that explain the state, the game-mode chip, and the card group (crash banner,
// special mode, speed, own servers, server card, ping test). Everything it draws is
// derived from the model, so each status poll redraws it.
#include <QPointer>
#include <QWidget>
#include <functional>

class AppModel;
class GameModeChip;
class RevealSlot;
class NoticesBell;
class PingTop;
class PowerControl;
class PQTriesView;
class QuibPlainButton;
class QuibSwap;
class ServerCard;
class SpecialModeCard;
class SpeedButton;
class SpeedPanel;
class StatusPill;
class QLabel;
class QScrollArea;

struct HomeLook
{
    int spacing = 24, bottom = 96, top = 24;
    int powerHeight = 150;
    int statusSpacing = 10, cardSpacing = 12, sidePad = 16;
    int toolbarPad = 12, toolbarSpacing = 10, logo = 30;
    double titlePixels = 30;
    double statusResponse = 0.5, cardsResponse = 0.45, speedScale = 0.92;
    int maxWidth = 560;
};

class HomeView final : public QWidget
{
    Q_OBJECT
public:
    HomeView(AppModel& model, std::function<void()> openServers, QWidget* parent = nullptr);
    ~HomeView() override;

    // The busy look of the power control.
    bool pending() const;
    QString titleText() const; // looked up
    // True while the notices screen should be pushed over home; the bell sets it, going
    // back clears it.
    bool showNotices() const { return m_showNotices; }
    void setShowNotices(bool show);

    struct Parts
    {
        PowerControl* power = nullptr;
        StatusPill* pill = nullptr;
        ServerCard* card = nullptr;
        QuibPlainButton* cardButton = nullptr;
        PQTriesView* pq = nullptr;
        NoticesBell* bell = nullptr;
        QuibPlainButton* findWorking = nullptr;
        // The optional blocks; a slot's isShown() says whether it is in (entering counts as in).
        RevealSlot* crash = nullptr;
        RevealSlot* special = nullptr;
        RevealSlot* speed = nullptr;
        RevealSlot* speedTest = nullptr;
        RevealSlot* message = nullptr;
        RevealSlot* findSlot = nullptr;
    };
    const Parts& parts() const { return m_parts; }

    // 0: none, 1: "Квантовая защита включена", 2: the unavailable line.
    int pqLine() const;
    QString messageText() const;

Q_SIGNALS:
    void showNoticesChanged(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QLayout* into);
    QWidget* buildStatusArea();
    QWidget* buildCards();
    void refresh();
    void refreshPower();
    void placePower();
    void followPowerStyle();
    void power();

    AppModel& m_model;
    std::function<void()> m_openServers;
    HomeLook m_look;
    bool m_showNotices = false;
    int m_lastPhase;

    Parts m_parts;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_powerSlot = nullptr;
    QuibSwap* m_title = nullptr;
    RevealSlot* m_pqOn = nullptr;
    RevealSlot* m_pqOff = nullptr;
    QLabel* m_messageLabel = nullptr;
    SpecialModeCard* m_specialCard = nullptr;
    QPointer<QObject> m_appearance;
    QString m_shownTitle;
    QString m_cardName;
};
