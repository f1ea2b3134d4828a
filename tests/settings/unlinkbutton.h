#pragma once
// The unlink button of one row of the devices screen.

#include "design/controls/quibglassbutton.h"
#include "design/kit/settingssection.h"
#include "settings/devicesview.h"

namespace settingstest {

// The button of the device with this hwid; null for this device and before a list.
inline QuibGlassButton* unlinkButton(const DevicesView* v, const QString& hwid)
{
    if (!v->parts().section)
        return nullptr;
    for (auto* button : v->parts().section->findChildren<QuibGlassButton*>())
        if (button->property("hwid").toString() == hwid)
            return button;
    return nullptr;
}

} // namespace settingstest
