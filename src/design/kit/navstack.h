#pragma once
// One tab's navigation stack: a root screen with screens pushed over it. Only the top
// screen shows; Escape goes back one screen unless the screen handles Escape itself.
// A pushed screen takes the focus (its first control, unless it placed it itself); a
// popped one gives it back to the control that opened it.

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

class NavStack final : public QWidget
{
    Q_OBJECT
public:
    explicit NavStack(QWidget* root, QWidget* parent = nullptr);

    // The stack takes ownership of the screen and shows it on top. The focus comes back to
    // `opener` when the screen goes (else to the control that had the focus).
    void push(QWidget* screen, QWidget* opener = nullptr);
    // Removes the top screen (never the root); false when only the root is left.
    bool pop();
    void popToRoot();

    int depth() const { return int(m_screens.size()); }
    QWidget* top() const { return m_screens.last(); }
    QWidget* root() const { return m_screens.first(); }

Q_SIGNALS:
    void depthChanged(int depth);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Takes the kit's push requests (SettingsRows::PushEvent) from the screens inside it.
    bool event(QEvent* event) override;

private:
    QStackedLayout* m_layout;
    QList<QWidget*> m_screens;
    QList<QPointer<QWidget>> m_openers; // one per pushed screen
};
