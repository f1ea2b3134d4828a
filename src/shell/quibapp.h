#pragma once
// The application entry: the one model of the run, the tray icon with its menu (always
// there, whether or not the desktop shows it) and the main window, opened at launch
// unless the client was started with "--tray".

#include "shell/mainwindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class AppModel;
class DesktopProbes;
class MenuBarLabel;
class MenuBarMenu;
class TrayIcon;
class UserDefaults;

class QUIBApp final : public QObject
{
    Q_OBJECT
public:
    using ModelFactory = std::function<std::unique_ptr<AppModel>()>;

    // True when one argument is exactly "--tray".
    static bool startInTray(const QStringList& arguments);

    // The default factory makes the model on the shared service client.
    explicit QUIBApp(QStringList arguments, ModelFactory factory = {}, QObject* parent = nullptr);
    ~QUIBApp() override;

    bool startsInTray() const { return m_startInTray; }
    // Made on first use and kept for the run.
    AppModel& model();

    // Puts up the tray icon, starts the model and, unless started in the tray, opens the window.
    void launch();
    // Brings the window forward, building it anew when it is closed.
    void openWindow();

    MainWindow* window() const { return m_window; }
    MenuBarMenu* menu() const { return m_menu.get(); }
    TrayIcon* tray() const { return m_tray.get(); }

    // How long the tray may be gone, with the window closed, before the window opens again.
    static constexpr int trayGoneGraceMs = 3000;
    // The tray is gone and the window will open when the grace ends.
    bool windowReturnPending() const { return m_trayGone.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trayHostChanged(bool available);

    UserDefaults& defaults() const;
    DesktopProbes& desktop() const;

    bool m_startInTray;
    ModelFactory m_factory;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<MenuBarMenu> m_menu;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MenuBarLabel> m_label;
    QPointer<MainWindow> m_window;
    QTimer m_trayGone;
};
