#pragma once
// Computes the reduced-graphics flag for the main window from the "liteGraphics"
// choice, the desktop's reduce-motion wish and its low-power state, and publishes
// it on LiteGraphics::shared(). Re-evaluates on any change of the three.

#include <QObject>

class DesktopProbes;
class LiteGraphics;
class UserDefaults;

class LiteGraphicsRoot final : public QObject
{
    Q_OBJECT
public:
    LiteGraphicsRoot(UserDefaults& defaults, DesktopProbes& desktop, LiteGraphics& target,
                     QObject* parent = nullptr);

    bool lite() const;
    void evaluate();

private:
    UserDefaults& m_defaults;
    DesktopProbes& m_desktop;
    LiteGraphics& m_target;
    // The low-power state as last announced (read at start and on each change).
    bool m_power = false;
};
