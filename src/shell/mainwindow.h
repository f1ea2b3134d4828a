#pragma once
// The main window ("main"): a fixed 440-wide frame around the root view, with the
// roots every screen relies on installed once around it, from the inside out:
// reduced graphics, theme, the model's start, the fixed frame, the default control
// look, and the question-dialog host outermost. It is deleted when closed, so the
// next opening builds everything anew, splash included.

#include <QWidget>

#include <optional>

class AppModel;
class DesktopProbes;
class QuibAskHost;
class RootView;
class UserDefaults;

struct MainWindowLook
{
    int width = 440;
    int maxHeight = 840;
    int screenMargin = 40;
};

class MainWindow final : public QWidget
{
    Q_OBJECT
public:
    // The window's size for a screen's available height (none: no screen).
    static QSize frameSize(std::optional<int> availableHeight);
    // The available height of the primary screen, when there is one.
    static std::optional<int> availableHeight();

    MainWindow(AppModel& model, UserDefaults& defaults, DesktopProbes& desktop,
               std::optional<int> availableHeight = MainWindow::availableHeight(), QWidget* parent = nullptr);

    RootView* root() const { return m_root; }
    QuibAskHost* askHost() const { return m_askHost; }

private:
    RootView* m_root;
    QuibAskHost* m_askHost;
};
