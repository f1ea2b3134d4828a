#pragma once
// The note under a section's card, for screens whose note follows the model; null for a
// section built without one.

#include "design/controls/quibtextlabel.h"
#include "design/kit/settingssection.h"

#include <QLayout>

inline QuibTextLabel* sectionNote(SettingsSection* section)
{
    QLayout* column = section ? section->layout() : nullptr;
    if (!column || column->count() < 3)
        return nullptr;
    return qobject_cast<QuibTextLabel*>(column->itemAt(column->count() - 1)->widget());
}
