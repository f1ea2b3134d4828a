#pragma once
// The power control as one accessibility element: a toggle named "Защита" whose value
// tells the state and whose default action fires the switch. Its children are hidden.
#include <QAccessibleWidget>

class PowerControl;

class PowerControlAccessible : public QAccessibleWidget
{
public:
    explicit PowerControlAccessible(PowerControl* control);

    // Registers the interface factory once.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    PowerControl* control() const;
};
