#pragma once
// A glass button that can say it is working: while busy it shows its busy text with a
// small spinner before it. Whether it takes clicks stays the caller's choice.

#include "design/controls/quibglassbutton.h"

class BusyGlassButton final : public QuibGlassButton
{
    Q_OBJECT
public:
    BusyGlassButton(QString idleText, QString busyText, bool prominent, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // The spinner is on screen (and turning).
    bool spinnerShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();

    QString m_idle;
    QString m_busyText;
    bool m_busy = false;
    class Spinner;
    Spinner* m_spinner;
};
