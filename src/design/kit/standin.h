#pragma once
// Screens that are not built yet show their title, centred, so the shell around them
// can be run and looked at.

#include <QString>

class QWidget;

void standInTitle(QWidget* view, const QString& title);
