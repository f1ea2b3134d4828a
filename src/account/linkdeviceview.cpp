#include "linkdeviceview.h"

#include "design/controls/quibbackbutton.h"
#include "design/kit/standin.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

LinkDeviceView::LinkDeviceView(QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Вход по QR"));
}

QWidget* linkDeviceScreen()
{
    auto* view = new LinkDeviceView;
    const QPointer<QWidget> screen(view);
    quibBack(view, [screen] {
        // Back is the navigation stack's own Escape: it pops the top screen.
        if (!screen || !screen->parentWidget())
            return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(screen->parentWidget(), &escape);
    });
    return view;
}
