#pragma once
// A screen pushed from the settings, shown alone on a backdrop over the fake service.

#include "shell/shellfixture.h"

#include "design/backdrop/backdrop.h"
#include "design/controls/quibtheme.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

namespace settingstest {

struct ScreenHost : ShellFixture
{
    std::unique_ptr<Backdrop> window;

    // Shows the screen in a window of its own; it loads on showing.
    template <class View> View* show(QSize size = QSize(440, 760))
    {
        window = std::make_unique<Backdrop>(QuibTheme::shared().palette().brand, false);
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        auto* view = new View(*service.core);
        box->addWidget(view);
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return view;
    }

    void save(const QString& name)
    {
        // The picture shows every answer that is coming.
        QVERIFY(service.settled());
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.save(QDir(testOutputDir()).filePath(name + QStringLiteral(".png"))));
    }
    ~ScreenHost() { window.reset(); }
};

} // namespace settingstest
