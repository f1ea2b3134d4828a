#pragma once
// The window-wide reduced-graphics flag. Views with a reduced form read value()
// and listen to changed(); only LiteGraphicsRoot writes it. Without a root it is false.

#include <QObject>

class QWidget;

class LiteGraphics final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY changed)
public:
    static LiteGraphics& shared();

    bool value() const { return m_value; }
    void setValue(bool lite);

    // Repaints the widget when the flag flips.
    static void follow(QWidget* widget);

Q_SIGNALS:
    void changed(bool lite);

private:
    LiteGraphics() = default;
    bool m_value = false;
};
