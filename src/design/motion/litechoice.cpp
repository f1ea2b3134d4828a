/*
 * Decides in a fixed order: an explicit choice wins, then reduce motion, then low power, and last
 * the memory size.
 */
#include "litechoice.h"

#include "platform/desktopprobes.h"
#include "platform/preferences.h"

bool LiteChoice::resolve(qint64 choice, bool reduceMotion)
{
    return resolve(choice, reduceMotion, DesktopProbes::shared());
}

bool LiteChoice::resolve(qint64 choice, bool reduceMotion, const DesktopProbes& desktop)
{
    if (choice >= 0)
        return choice == 1;
    if (reduceMotion)
        return true;
    if (desktop.lowPowerMode())
        return true;
    // With the limit at 4 GiB, a machine with 3 GiB gives true and one with exactly 4 GiB gives
    // false.
    const quint64 memory = desktop.physicalMemory();
    // An unknown size (0) says nothing about the machine.
    return memory > 0 && memory < memoryLimit;
}

qint64 LiteChoice::stored(const UserDefaults& defaults)
{
    return Prefs::liteGraphics.value(defaults);
}
