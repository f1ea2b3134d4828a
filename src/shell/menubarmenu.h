#pragma once
// The content of the tray menu: the state line, open the window, connect or disconnect,
// the game-overlay check and quit. It is a plain object with its actions, so it works
// and can be read with no tray host at all.

#include "model/phase.h"
#include "platform/preferences.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class UserDefaults;

struct MenuBarMenuLook
{
    // The widest the state line gets, in pixels of the menu's font.
    int stateLineWidth = 320;
};

class MenuBarMenu final : public QObject
{
    Q_OBJECT
public:
    static inline const QString& overlayKey = Prefs::gameOverlay.key;

    // The state line for a phase and the profile on show.
    static QString stateLine(TunnelPhase phase, const std::optional<QString>& shownProfile);

    MenuBarMenu(AppModel& model, UserDefaults& defaults, std::function<void()> openWindow,
                std::function<void()> quit, QObject* parent = nullptr);
    ~MenuBarMenu() override;

    QMenu* menu() const { return m_menu.get(); }

    QAction* stateAction() const { return m_state; }
    QAction* openAction() const { return m_open; }
    QAction* commandAction() const { return m_command; }
    QAction* overlayAction() const { return m_overlay; }
    QAction* quitAction() const { return m_quit; }

private:
    void refresh();
    void refreshOverlay();

    AppModel& m_model;
    UserDefaults& m_defaults;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_state;
    QAction* m_open;
    QAction* m_command;
    QAction* m_overlay;
    QAction* m_quit;
};
