/*
 * Gives Qt's accessibility layer a check box for the switch: once install() has run, Qt asks
 * factory() for an interface, which reads its texts and checked state live from the control and
 * passes actions to trigger().
 */
#include "powercontrolaccessible.h"

#include "powercontrol.h"

namespace {
// Qt may ask about objects of other classes too; null declines them. The cast relies on both the
// class name and the widget check.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("PowerControl") && object && object->isWidgetType())
        return new PowerControlAccessible(static_cast<PowerControl*>(object));
    return nullptr;
}
} // namespace

PowerControlAccessible::PowerControlAccessible(PowerControl* control)
    : QAccessibleWidget(control, QAccessible::CheckBox)
{
}

void PowerControlAccessible::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

PowerControl* PowerControlAccessible::control() const
{
    return static_cast<PowerControl*>(widget());
}

QString PowerControlAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return control()->accessibleLabel();
    case QAccessible::Value:
        return control()->accessibleValue();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State PowerControlAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = control()->state().on;
    return s;
}

QStringList PowerControlAccessible::actionNames() const
{
    return {pressAction(), toggleAction()};
}

void PowerControlAccessible::doAction(const QString& actionName)
{
    // Press and toggle do the same thing, and other names are ignored.
    if (actionName == pressAction() || actionName == toggleAction())
        control()->trigger();
}
