#pragma once
// Rows of one card with the kit's divider between each two.

#include "design/kit/settingsdivider.h"
#include "design/kit/settingsrows.h"

#include <QList>
#include <QWidget>

inline QList<QWidget*> dividedRows(const QList<QWidget*>& rows)
{
    QList<QWidget*> out;
    for (QWidget* row : rows) {
        if (!out.isEmpty())
            out.append(SettingsRows::divider());
        out.append(row);
    }
    return out;
}
