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
#include <QWindow>

#include <algorithm>

QSize MainWindow::frameSize(std::optional<int> availableHeight)
{
    const MainWindowLook look;
    if (!availableHeight || *availableHeight - look.screenMargin < look.minUsableHeight)
        return QSize(look.width, look.maxHeight);
    return QSize(look.width, std::min(*availableHeight - look.screenMargin, look.maxHeight));
}

std::optional<int> MainWindow::availableHeight(const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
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
    // A fixed window offers no maximize button: it would do nothing.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Started with no usable screen, the window takes its size when one comes.
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
        if (!windowHandle() || !windowHandle()->screen() || windowHandle()->screen() == screen)
            followScreen(screen);
    });
    connect(qGuiApp, &QGuiApplication::screenAdded, this,
            [this] { followScreen(windowHandle() ? windowHandle()->screen() : nullptr); });
    // Only changes move it: the height given above stands until one comes.
    m_screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen()
                                                          : QGuiApplication::primaryScreen();
    if (m_screen)
        m_screenGeometry = connect(m_screen, &QScreen::availableGeometryChanged, this,
                                   [this](const QRect& available) { fitHeight(available.height()); });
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

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The native window exists from the first showing on: moved to another screen, the
    // window takes that screen's height.
    if (!m_windowWatched && windowHandle()) {
        m_windowWatched = true;
        connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::followScreen);
    }
}

void MainWindow::followScreen(QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen != m_screen) {
        disconnect(m_screenGeometry);
        m_screen = screen;
        if (screen)
            m_screenGeometry = connect(screen, &QScreen::availableGeometryChanged, this,
                                       [this](const QRect& available) { fitHeight(available.height()); });
    }
    fitHeight(availableHeight(screen));
}

void MainWindow::fitHeight(std::optional<int> availableHeight)
{
    const QSize size = frameSize(availableHeight);
    if (size != this->size() || minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}
