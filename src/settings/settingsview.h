#pragma once
// The settings tab's screen, the root of the tab's navigation stack: the account card,
// the sections of rows, the advanced gate and its sections, the e-mail reminder, the
// app information and the two account buttons, with the model's message line as a
// banner over them. Each time it is shown it refreshes the status, then the settings,
// then the policy. Rows push their screens onto the enclosing NavStack, each with a
// back button.

#include "platform/preferences.h"
#include "settings/settingsscreens.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AdvancedCard;
class AdvancedSettings;
class AppModel;
class Core;
class LiveLink;
class HelpSection;
class LookSection;
class ResetSection;
class MessageBanner;
class QuibAsk;
class QScrollArea;
class QVBoxLayout;
class SettingsInfo;
class SettingsToggle;
class SignOutButton;
class AccountRows;

class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString& advancedKey = Prefs::advanced.key;
    // The subtitles of the game-mode row, display keys.
    static inline const QString gameOnText = QStringLiteral("Включён · сервер рядом с серверами игр");
    static inline const QString gameOffText = QStringLiteral("Ниже пинг, пинг поверх игры");

    // `core` gives the service version shown under "Версия".
    SettingsView(AppModel& model, SettingsScreens screens, Core& core, QWidget* parent = nullptr);
    SettingsView(AppModel& model, SettingsScreens screens = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The name of this computer; tests replace it. An empty result means none.
    static void setHostName(std::function<QString()> source);

    bool advancedOpen() const;
    // The card's tap: asks before opening, closes without asking.
    void tapAdvanced();
    QuibAsk* askAdvanced() const { return m_askAdvanced; }
    AdvancedCard* advancedCard() const { return m_advancedCard; }
    // The advanced sections; null while closed.
    AdvancedSettings* advanced() const { return m_advanced; }

    // Pushes the problem report while set; going back from it resets it.
    bool showReport() const { return m_showReport; }
    void setShowReport(bool show);

    MessageBanner* banner() const { return m_banner; }
    QWidget* accountCard() const { return m_accountCard; }
    QWidget* emailRow() const { return m_emailRow; }
    SettingsToggle* autoConnectRow() const { return m_autoConnect; }
    SettingsToggle* killSwitchRow() const { return m_killSwitch; }
    SettingsToggle* lanRow() const { return m_lan; }
    LiveLink* gamesRow() const { return m_games; }
    SettingsInfo* computerRow() const { return m_computer; }
    SettingsInfo* versionRow() const { return m_version; }
    SignOutButton* signOutButton() const { return m_signOut; }
    AccountRows* accountRows() const { return m_accountRows; }
    LookSection* lookSection() const { return m_look; }
    HelpSection* helpSection() const { return m_help; }
    ResetSection* resetSection() const { return m_reset; }
    QWidget* column() const { return m_column; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The computer's name as the row shows it: the system's, else the service's device
    // name, else "—".
    QString computerName() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<> appear(QPointer<SettingsView> self, QPointer<AppModel> model, quint64 visit);
    void build();
    QWidget* basicSections();
    QWidget* appSection();
    void setAdvancedOpen(bool open);
    void followModel();
    void placeBanner();
    // Pushes a screen onto the enclosing navigation stack with a back button; false
    // without a stack or a screen.
    bool pushScreen(QWidget* screen);

    AppModel& m_model;
    Core& m_core;
    SettingsScreens m_screens;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_blocks = nullptr;
    QVBoxLayout* m_advancedSlot = nullptr;
    MessageBanner* m_banner = nullptr;
    QWidget* m_accountCard = nullptr;
    QWidget* m_emailRow = nullptr;
    SettingsToggle* m_autoConnect = nullptr;
    SettingsToggle* m_killSwitch = nullptr;
    SettingsToggle* m_lan = nullptr;
    LiveLink* m_games = nullptr;
    SettingsInfo* m_computer = nullptr;
    SettingsInfo* m_version = nullptr;
    AdvancedCard* m_advancedCard = nullptr;
    AdvancedSettings* m_advanced = nullptr;
    QuibAsk* m_askAdvanced = nullptr;
    SignOutButton* m_signOut = nullptr;
    AccountRows* m_accountRows = nullptr;
    LookSection* m_look = nullptr;
    HelpSection* m_help = nullptr;
    ResetSection* m_reset = nullptr;
    bool m_showReport = false;
    // Each showing is one visit; the appearance task of an earlier visit stops.
    quint64 m_visit = 0;
};
