#pragma once
// The settings tab's screen, the root of the tab's navigation stack: the account card,
// the sections of rows, the advanced gate and its sections, the e-mail reminder, the
// app information and the two account buttons, with the model's message line as a
// banner over them. Each time it is shown it refreshes the status, then the settings,
// then the policy. Rows push their screens onto the enclosing NavStack, each with a
// back button.

#include "platform/preferences.h"
#include "settings/settingsscreens.h"

#include <QWidget>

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
class RevealSlot;
class SettingsInfo;
class SettingsPage;
class SettingsToggle;
class SignOutButton;
class AccountRows;

class SettingsView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString& advancedKey = Prefs::advanced.key;
    // The subtitles of the game-mode row, display keys.
    static inline const QString gameOnText = QStringLiteral("Включён · сервер рядом с серверами игр");
    static inline const QString gameOffText = QStringLiteral("Ниже пинг, пинг поверх игры");

    // `core` gives the service version shown under "Версия" and carries the statistics
    // write; the screen passes it to its SettingsPage and keeps no hold of it.
    SettingsView(AppModel& model, SettingsScreens screens, Core& core, QWidget* parent = nullptr);
    SettingsView(AppModel& model, SettingsScreens screens = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsPage& page() const { return *m_page; }

    bool advancedOpen() const;
    // The card's tap: asks before opening, closes without asking.
    void tapAdvanced();

    // Pushes the problem report while set; going back from it resets it.
    bool showReport() const { return m_showReport; }
    void setShowReport(bool show);

    struct Parts
    {
        QScrollArea* scrollArea = nullptr;
        QWidget* column = nullptr;
        MessageBanner* banner = nullptr;
        QWidget* accountCard = nullptr;
        QWidget* emailRow = nullptr;
        SettingsToggle* autoConnect = nullptr;
        SettingsToggle* killSwitch = nullptr;
        SettingsToggle* lan = nullptr;
        LiveLink* games = nullptr;
        SettingsInfo* computer = nullptr;
        SettingsInfo* version = nullptr;
        LookSection* look = nullptr;
        HelpSection* help = nullptr;
        AdvancedCard* advancedCard = nullptr;
        QuibAsk* askAdvanced = nullptr;
        // The advanced sections; null while closed.
        AdvancedSettings* advanced = nullptr;
        // Holds them and moves them in and out.
        RevealSlot* advancedReveal = nullptr;
        ResetSection* reset = nullptr;
        SignOutButton* signOut = nullptr;
        AccountRows* accountRows = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    QWidget* basicSections();
    QWidget* appSection();
    void setAdvancedOpen(bool open, bool animated = true);
    void followModel();
    void placeBanner();
    // Pushes a screen onto the enclosing navigation stack with a back button; false
    // without a stack or a screen.
    bool pushScreen(QWidget* screen, QWidget* opener = nullptr);

    AppModel& m_model;
    SettingsPage* m_page;
    SettingsScreens m_screens;
    Parts m_parts;
    QVBoxLayout* m_blocks = nullptr;
    QVBoxLayout* m_advancedSlot = nullptr;
    bool m_showReport = false;
};
