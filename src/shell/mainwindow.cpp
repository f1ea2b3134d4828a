#include "mainwindow.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibthemeroot.h"
#include "design/kit/quibaskhost.h"
#include "design/motion/litegraphics.h"
#include "design/motion/litegraphicsroot.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "shell/rootview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

QSize MainWindow::frameSize(std::optional<int> availableHeight)
{
    const MainWindowLook look;
    const int height =
        availableHeight ? std::min(*availableHeight - look.screenMargin, look.maxHeight) : look.maxHeight;
    return QSize(look.width, height);
}

std::optional<int> MainWindow::availableHeight()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().height();
    return std::nullopt;
}

MainWindow::MainWindow(AppModel& model, UserDefaults& defaults, DesktopProbes& desktop,
                       std::optional<int> availableHeight, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("main"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window's name, for the desktop and for assistive technology.
    setWindowTitle(QStringLiteral("QUIB"));

    // The roots publish their values before anything inside reads them.
    new LiteGraphicsRoot(defaults, desktop, LiteGraphics::shared(), this);
    new QuibThemeRoot(this, defaults, desktop);
    m_root = new RootView(model, this);
    // Starting twice is harmless: only the first call of the run does the work.
    model.start();
    setFixedSize(frameSize(availableHeight));
    // Default look of the controls inside: the body font; the theme root gives the
    // standard widgets their colours and the emerald tint.
    setFont(QuibFont::body());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    m_askHost = new QuibAskHost(this, defaults, desktop);
    m_askHost->setLanding([root = m_root] { root->landFocus(); });
    // A reader sees the window as a frame named by its title, not as a plain container.
    Accessibility::Description frame;
    frame.role = QAccessible::Window;
    frame.name = [this] { return windowTitle(); };
    Accessibility::describe(this, frame);
}
