#pragma once
// The card that opens and closes the advanced sections: lit "slider.horizontal.3"
// plate, the title for the current state, the subtitle, and a chevron that points up
// while the sections are open (it turns with the block's motion). It is one plain button on a glass card of
// its own.

#include "design/controls/quibplainbutton.h"
#include "design/kit/settingsrowslook.h"
#include "design/motion/quibtiming.h"

#include <optional>

class QuibGlassSurface;
class SettingsTexts;

class AdvancedCard final : public QuibPlainButton
{
    Q_OBJECT
public:
    explicit AdvancedCard(QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    // The chevron turns along `timing`, or at once without one.
    void setOpen(bool open, const std::optional<QuibTiming>& timing = std::nullopt);
    // How far the chevron has turned towards "up": 0 down, 1 up.
    double chevronTurn() const;
    // The title shown now, looked up.
    QString titleText() const;

private:
    SettingsRowsLook m_look;
    QuibGlassSurface* m_card;
    SettingsTexts* m_texts;
    QWidget* m_chevron;
    bool m_open = false;
};
