/*
 * Loads Qt's Russian catalogue and installs it, unless the interface is English.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtTranslations(QCoreApplication& app, bool englishUI, const QString& folder)
{
    if (englishUI)
        return false;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // The application is its parent and frees an installed catalogue; one that fails to load or
    // install is deleted below.
    auto* catalogue = new QTranslator(&app);
    // qtbase holds the texts of Qt's widgets and dialogs.
    if (!catalogue->load(QStringLiteral("qtbase_ru"), from) ||
        !QCoreApplication::installTranslator(catalogue)) {
        delete catalogue;
        return false;
    }
    return true;
}
