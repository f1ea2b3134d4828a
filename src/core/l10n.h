#pragma once
// Display texts are their own localization keys: the Russian text is key and default.

#include <QString>
#include <QStringList>

// Looks a display text up in the installed translation, falling back to the key itself.
QString L(const QString& key);

// Looks up a key whose placeholders read %@ (text) or %lld (integer) and fills them in
// order: L("Осталось %@ из %@", {a, b}).
QString L(const QString& key, const QStringList& args);

// Which Russian form a count takes: one (1, 21, 101…), few (2–4, 22–24…) or many (the rest,
// 11–14 included).
enum class PluralForm { one, few, many };
PluralForm russianPlural(qint64 n);
