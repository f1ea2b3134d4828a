#pragma once
// Display texts are their own localization keys: the Russian text is key and default.

#include <QString>
#include <QStringList>

// Looks a display text up in the installed translation, falling back to the key itself.
QString L(const QString& key);

// Looks up a key whose placeholders read %@ (text) or %lld (integer) and fills them in
// order: L("Осталось %@ из %@", {a, b}).
QString L(const QString& key, const QStringList& args);
