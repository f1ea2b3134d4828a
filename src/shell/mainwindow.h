#pragma once
// The main window ("main"): a fixed 440-wide frame around the root view, with the
// roots every screen relies on installed once around it, from the inside out:
// reduced graphics, theme, the model's start, the fixed frame, the default control
// look, and the question-dialog host outermost. It is deleted when closed, so the
// next opening builds everything anew, splash included. Its height follows the screen it
// is on: a screen that comes, goes, changes or takes the window sizes it again.

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class DesktopProbes;
class QScreen;
class QuibAskHost;
class RootView;
class UserDefaults;

struct MainWindowLook
{
    int width = 440;
    int maxHeight = 840;
    int screenMargin = 40;
    // A screen that leaves the window less than this (an output switched off, a
    // placeholder screen) tells nothing usable: the full height stands in.
    int minUsableHeight = 320;
};

class MainWindow final : public QWidget
{
    Q_OBJECT
public:
    // The window's size for a screen's available height (none: no screen).
    static QSize frameSize(std::optional<int> availableHeight);
    // The available height of a screen (by default the primary one), when there is one.
    static std::optional<int> availableHeight(const QScreen* screen = nullptr);

    MainWindow(AppModel& model, UserDefaults& defaults, DesktopProbes& desktop,
               std::optional<int> availableHeight = MainWindow::availableHeight(), QWidget* parent = nullptr);

    RootView* root() const { return m_root; }
    QuibAskHost* askHost() const { return m_askHost; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The screen the window is on, else the primary one; sized for it and followed.
    void followScreen(QScreen* screen);
    void fitHeight(std::optional<int> availableHeight);

    QPointer<QScreen> m_screen;
    QMetaObject::Connection m_screenGeometry;
    bool m_windowWatched = false;
    RootView* m_root;
    QuibAskHost* m_askHost;
};
