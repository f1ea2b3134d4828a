#pragma once
// The confirmation over the bottom of the journal: a text on a glass card that fades
// (and, unless motion is reduced, rises) in, stays 1.5 s and leaves. A new text replaces
// the one shown and gets its own 1.5 s.

#include "design/motion/quibanimatedvalue.h"
#include "platform/scopedwait.h"

#include <QWidget>

#include <optional>

struct ToastLook
{
    int padX = 16, padY = 10, margin = 16, bottomExtra = 60, maxLines = 2, rise = 24;
    double radius = 14, response = 0.5, damping = 1.0;
    std::chrono::milliseconds stay{1500};
};

class JournalToast final : public QWidget
{
    Q_OBJECT
public:
    explicit JournalToast(QWidget* parent);

    void setSleeper(ScopedWait::Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void showText(const QString& text);
    void dismiss();
    const std::optional<QString>& text() const { return m_text; }
    // How far the toast has come in (0 gone, 1 fully shown).
    double shownAmount() const { return m_shown.value(); }
    // Lays the toast over the bottom of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    QRectF cardRect() const;

    ToastLook m_look;
    std::optional<QString> m_text;
    QString m_drawn; // stays while the toast fades out
    QuibAnimatedValue m_shown{0.0};
    ScopedWait::Sleeper m_sleeper = ScopedWait::realSleeper();
    QObject* m_wait = nullptr;
};
