#pragma once
// A screen in its shell frame, shown at a window's size, that can save itself as a PNG.

#include "common/testsupport.h"
#include "screen/quibscreen.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

struct ShownScreen
{
    ShownScreen(QWidget* view, AppModel& model, QSize size = QSize(420, 760)) : frame(quibScreen(view, model))
    {
        frame->resize(size);
        frame->show();
    }
    ~ShownScreen() { delete frame; }
    ShownScreen(const ShownScreen&) = delete;
    ShownScreen& operator=(const ShownScreen&) = delete;

    void save(const QString& name)
    {
        QCoreApplication::processEvents();
        QVERIFY(frame->grab().toImage().save(testOutputDir() + u'/' + name + QStringLiteral(".png")));
    }
    QuibScreen* frame;
};
