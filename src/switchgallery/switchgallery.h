#pragma once
// The screen on which the user picks the power control's style: one card per style
// with its title, description and a live, slightly smaller copy of the control. The
// chosen card carries a tint and a check mark; every other card a "Выбрать" button.
#include "switches/switchstyle.h"

#include <QHash>
#include <QWidget>

class AppModel;
class PowerControl;
class SwitchCard;
class QVBoxLayout;

struct SwitchGalleryLook
{
    int spacing = 18, pad = 16, extraBottom = 60;
    int cardPad = 18, cardSpacing = 14, cardRadius = 28, headerGap = 2;
    double tint = 0.12;
    double demoZoom = 0.8;
    // In a card narrower than the demo, the demo is made smaller in steps of this much, so a
    // window being resized does not draw the control anew at every width.
    double demoZoomStep = 0.05;
    int shortDemo = 120, tallDemo = 260;
    // The outline that marks "Выбрать" as a button on the card's own glass.
    double chooseOutline = 1.5, chooseOutlineAlpha = 0.7;
};

class SwitchGallery final : public QWidget
{
    Q_OBJECT
public:
    explicit SwitchGallery(AppModel& model, QWidget* parent = nullptr);

    // The stored text, as the cards compare it.
    QString chosen() const;
    SwitchCard* card(SwitchStyle style) const;
    PowerControl* demo(SwitchStyle style) const;
    bool demoOn(SwitchStyle style) const { return m_demoOn.value(style, false); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(SwitchStyle style);
    void refreshChosen();
    void refreshDemo(SwitchStyle style);

    SwitchGalleryLook m_look;
    QWidget* m_inner;
    QHash<SwitchStyle, bool> m_demoOn;
    QHash<SwitchStyle, SwitchCard*> m_cards;
    QString m_lastChosen;
};

// One style's card: the glass, the header row and the demo.
class SwitchCard final : public QWidget
{
    Q_OBJECT
public:
    SwitchCard(SwitchStyle style, const SwitchGalleryLook& look, QWidget* parent = nullptr);

    SwitchStyle style() const { return m_style; }
    bool isChosen() const { return m_chosen; }
    void setChosen(bool chosen);

    struct Parts
    {
        // "Выбрать" on a card not chosen, the check mark on the chosen one.
        QWidget* choose = nullptr;
        QWidget* check = nullptr;
        PowerControl* demo = nullptr;
    };
    const Parts& parts() const { return m_parts; }

Q_SIGNALS:
    void chooseClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SwitchStyle m_style;
    SwitchGalleryLook m_look;
    bool m_chosen = false;
    Parts m_parts;
    int m_demoWidth = 0; // what the demo takes at its usual zoom
};
