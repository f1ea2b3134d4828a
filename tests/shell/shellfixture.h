#pragma once
// A model over a fake service, with isolated preferences, a plain desktop (no bus) and
// every animation jumping to its end.

#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "model/testmodel.h"
#include "platform/desktopprobes.h"

#include <QJsonObject>

struct ShellFixture : ModelFixture
{
    DesktopProbes desktop;
    ShellFixture()
    {
        desktop.setPhysicalMemory(16ull << 30);
        DesktopProbes::setShared(&desktop);
        QuibFrameClock::shared().setInstant(true);
    }
    ~ShellFixture()
    {
        QuibFrameClock::shared().setInstant(false);
        LiteGraphics::shared().setValue(false);
        DesktopProbes::setShared(nullptr);
    }
};

inline QJsonObject loggedIn(bool in)
{
    return QJsonObject{{"loggedIn", in}};
}

inline QJsonObject updateRequired()
{
    return QJsonObject{{"loggedIn", true}, {"update", QJsonObject{{"required", true}}}};
}
