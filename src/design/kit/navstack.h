#pragma once
// One tab's navigation stack: a root screen with screens pushed over it. Only the top
// screen shows; Escape goes back one screen unless the screen handles Escape itself.
// A pushed screen takes the focus (its first control, unless it placed it itself); a
// popped one gives it back to the control that opened it. Each screen reads to a reader
// as a panel named with its window title, so the focus coming into it tells its name.

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

class NavStack final : public QWidget
{
    Q_OBJECT
public:
    // Sent up the parent chain (by a kit link, SettingsRows::push): the first ancestor that
    // accepts it (the screen's navigation stack) pushes the screen built by `build`. `from`
    // is where the focus comes back when the screen goes, whoever pressed it.
    class PushEvent final : public QEvent
    {
    public:
        explicit PushEvent(std::function<QWidget*()> build, QWidget* from = nullptr)
            : QEvent(type()), m_build(std::move(build)), m_from(from)
        {
        }
        static QEvent::Type type();
        QWidget* build() const { return m_build(); }
        QWidget* from() const { return m_from; }

    private:
        std::function<QWidget*()> m_build;
        QWidget* m_from;
    };

    explicit NavStack(QWidget* root, QWidget* parent = nullptr);

    // The stack takes ownership of the screen and shows it on top. The focus comes back to
    // `opener` when the screen goes (else to the control that had the focus).
    void push(QWidget* screen, QWidget* opener = nullptr);
    // Removes the top screen (never the root); false when only the root is left.
    bool pop();

    int depth() const { return int(m_screens.size()); }
    QWidget* top() const { return m_screens.last(); }
    QWidget* root() const { return m_screens.first(); }

Q_SIGNALS:
    void depthChanged(int depth);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Takes the push requests (PushEvent) from the screens inside it.
    bool event(QEvent* event) override;

private:
    QStackedLayout* m_layout;
    QList<QWidget*> m_screens;
    QList<QPointer<QWidget>> m_openers; // one per pushed screen
};
