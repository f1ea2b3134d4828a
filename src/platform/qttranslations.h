#pragma once
// Qt's own texts (the file dialog's "Look in", "Open", "Cancel", the text fields' menus)
// in the interface's language. Without the catalogue Qt's texts stay English and the
// client runs on.

#include <QString>

class QCoreApplication;

// Installs Qt's catalogue for the interface's language from `folder` (Qt's translations
// folder when empty): Russian unless the interface is English, whose texts Qt already
// has. True when a catalogue was installed.
bool installQtTranslations(QCoreApplication& app, bool englishUI, const QString& folder = QString());
