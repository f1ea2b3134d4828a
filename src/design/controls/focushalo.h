#pragma once
// The keyboard focus ring of a control that is drawn around it, a little outside its
// edges, so that the ring neither hugs nor cuts its label. The halo lives in the nearest
// scrolling viewport (or the window) above the control and follows it while it has focus;
// it is clipped to that viewport, not to the control's own parents.

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

class FocusHalo final : public QWidget
{
    Q_OBJECT
public:
    enum class Shape { rounded, capsule };
    // The gap a ring keeps from a control filled in the ring's own colour (or drawn on
    // such a fill), so that it still shows there.
    static constexpr QMarginsF standOff{3, 3, 3, 3};
    // Watches `control`; shows while it has focus from the keyboard.
    FocusHalo(QWidget* control, QMarginsF outset, Shape shape = Shape::rounded);
    ~FocusHalo() override;

    // Gives `control` a halo it keeps for its life; detach() takes it away again.
    static FocusHalo* attach(QWidget* control, QMarginsF outset, Shape shape = Shape::rounded);
    static void detach(QWidget* control);
    static FocusHalo* of(const QWidget* control);

    static bool fromKeyboard(Qt::FocusReason reason);
    // For a halo attached while its control is already gaining focus.
    void focusChanged(bool keyboardFocus) { follow(keyboardFocus); }
    bool shown() const { return m_focused && !isHidden(); }
    // The ring's rectangle in the control's own coordinates.
    QRectF ringRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool on);
    void place();
    QWidget* host() const;

    QPointer<QWidget> m_control;
    QMarginsF m_outset;
    Shape m_shape;
    bool m_focused = false;
    QList<QPointer<QWidget>> m_watched;
    QRect m_clip; // in our coordinates
};
