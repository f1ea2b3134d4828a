#pragma once
// Display texts are their own localization keys: the Russian text is key and default.

#include <QString>

// Looks a display text up in the installed translation, falling back to the key itself.
QString L(const QString& key);
