#pragma once
// The confirmation after another device was let in: a check-mark disc, "Вход разрешён"
// with the device line, the explanation, and "Готово" / "Ещё одно устройство". On
// appearing it springs in once: the disc grows from half size and fades in, the title
// block rises 8 pt into place and fades in, the buttons fade in (with reduced motion
// nothing grows or moves, it only fades).

#include "core/account.h"
#include "design/motion/quibanimatedvalue.h"

#include <QWidget>

#include <functional>
#include <optional>

class GlyphDisc;
class QGraphicsOpacityEffect;
class QuibGlassButton;
class QuibTextLabel;

struct ApprovedLook
{
    double startScale = 0.5, rise = 8;
    double response = 0.5, damping = 0.72;
    int spacing = 14, buttonSpacing = 10, textPad = 16;
};

class ApprovedView final : public QWidget
{
    Q_OBJECT
public:
    ApprovedView(std::optional<DeviceLoginInfo> device, std::function<void()> again,
                 std::function<void()> finish, QWidget* parent = nullptr);

    // Name, type label and region name, joined with " · "; absent and empty parts dropped.
    static QString deviceLine(const DeviceLoginInfo& info);

    bool shown() const { return m_shown; }
    // The entrance's progress now (0 before it, 1 at rest).
    double progress() const { return m_progress.value(); }
    // The confirmation's widgets; the device line only when the device is known.
    struct Parts
    {
        GlyphDisc* disc = nullptr;
        QuibTextLabel* title = nullptr;
        QuibTextLabel* device = nullptr;
        QWidget* titleBlock = nullptr;
        QuibGlassButton* finish = nullptr;
        QuibGlassButton* again = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    // Where the title block is drawn below its place now.
    double titleOffset() const;

    // Its height follows its width (wrapped texts): only the width has a floor.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();
    bool reduceMotion() const;

    ApprovedLook m_look;
    std::optional<DeviceLoginInfo> m_device;
    bool m_shown = false;
    QuibAnimatedValue m_progress{0.0};
    Parts m_parts;
    QWidget* m_titleHolder;
    QGraphicsOpacityEffect* m_titleFade;
    QGraphicsOpacityEffect* m_finishFade;
    QGraphicsOpacityEffect* m_againFade;
};
