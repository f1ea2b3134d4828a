/*
 * Renders a widget into a pixmap and writes it as a PNG.
 */
#include "homefixture.h"

#include "common/testsupport.h"

#include <QDir>

QString savePng(QWidget& widget, const QString& name)
{
    // Saving a pixmap creates no missing folders, so this must come first.
    QDir().mkpath(testOutputDir());
    const QString path = QDir(testOutputDir()).filePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}
