/*
 * Holds one flag and emits changed() only when it flips; followers repaint through that signal.
 */
#include "litegraphics.h"

#include <QWidget>

LiteGraphics& LiteGraphics::shared()
{
    static LiteGraphics* lite = new LiteGraphics();
    return *lite;
}

void LiteGraphics::setValue(bool lite)
{
    if (m_value == lite)
        return;
    m_value = lite;
    Q_EMIT changed(lite);
}

void LiteGraphics::follow(QWidget* widget)
{
    // With the widget as context, Qt drops the connection when the widget is destroyed.
    connect(&shared(), &LiteGraphics::changed, widget, qOverload<>(&QWidget::update));
}
