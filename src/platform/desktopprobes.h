#pragma once
// What the desktop tells us about itself: dark or light appearance, the
// reduce-motion wish, the low-power state and the memory size. This base holds the
// values and announces changes; the live subclass fills them from the desktop, and
// tests install a plain instance and set the values by hand.

#include <QObject>

#include <optional>

class DesktopProbes : public QObject
{
    Q_OBJECT
public:
    // The live desktop unless a test installed another one.
    static DesktopProbes& shared();
    // Pass nullptr to go back to the live desktop.
    static void setShared(DesktopProbes* probes);

    explicit DesktopProbes(QObject* parent = nullptr);
    ~DesktopProbes() override;

    // True when the desktop asks for a dark look; without an explicit wish the
    // lightness of the application palette decides.
    bool prefersDark() const;
    // Whether the desktop stated a wish (else prefersDark() reads the palette).
    bool hasColorScheme() const { return m_dark.has_value(); }
    bool reduceMotion() const { return m_reduceMotion; }
    bool lowPowerMode() const { return m_lowPower; }
    quint64 physicalMemory() const { return m_memory; }

    void setColorScheme(std::optional<bool> dark);
    void setReduceMotion(bool on);
    void setLowPowerMode(bool on);
    void setPhysicalMemory(quint64 bytes) { m_memory = bytes; }

Q_SIGNALS:
    void appearanceChanged();
    void reduceMotionChanged(bool on);
    void lowPowerModeChanged(bool on);

private:
    std::optional<bool> m_dark;
    bool m_reduceMotion = false;
    bool m_lowPower = false;
    quint64 m_memory = 0;
};
