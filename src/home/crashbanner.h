#pragma once
// The crash-report banner of the home screen. This build only says what happened;
// sending the report comes with the notices work.
#include "design/controls/quibglasssurface.h"

class CrashBanner : public QuibGlassSurface
{
    Q_OBJECT
public:
    explicit CrashBanner(QWidget* parent = nullptr);
};
