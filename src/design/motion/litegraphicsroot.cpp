/*
 * Recomputes the whole flag from its sources on each relevant signal and hands it to m_target,
 * which ignores repeats. The constructor evaluates once after connecting, so the target does not
 * wait for a first change.
 */
#include "litegraphicsroot.h"

#include "design/motion/litechoice.h"
#include "design/motion/litegraphics.h"
#include "platform/desktopprobes.h"
#include "platform/preferences.h"

LiteGraphicsRoot::LiteGraphicsRoot(UserDefaults& defaults, DesktopProbes& desktop, LiteGraphics& target,
                                   QObject* parent)
    : QObject(parent), m_defaults(defaults), m_desktop(desktop), m_target(target),
      m_power(desktop.lowPowerMode())
{
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::liteGraphics.is(key))
            evaluate();
    });
    connect(&m_desktop, &DesktopProbes::reduceMotionChanged, this, &LiteGraphicsRoot::evaluate);
    connect(&m_desktop, &DesktopProbes::lowPowerModeChanged, this, [this](bool on) {
        // Stored before evaluating, because lite() reads m_power.
        m_power = on;
        evaluate();
    });
    evaluate();
}

bool LiteGraphicsRoot::lite() const
{
    const qint64 choice = LiteChoice::stored(m_defaults);
    const bool lite = LiteChoice::resolve(choice, m_desktop.reduceMotion(), m_desktop);
    // A choice of 0 stays off even with m_power set, as resolve() gives false and choice < 0
    // fails. With -1, the last announced low-power state is enough on its own.
    return lite || (choice < 0 && m_power);
}

void LiteGraphicsRoot::evaluate()
{
    m_target.setValue(lite());
}
