#pragma once
// The main button of the login forms: a prominent glass capsule in the palette's strong
// emerald, its title in the headline font. While busy the title keeps its place unseen
// and a spinner turns where it stood.

#include "design/controls/minispinner.h"
#include "design/controls/quibglassbutton.h"

struct LoginButtonLook
{
    int height = 52;
    double spinner = 20;
    double padX = 20;
};

class LoginButton final : public QuibGlassButton
{
    Q_OBJECT
public:
    // The title is a text key, looked up here.
    explicit LoginButton(const QString& title, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool spinnerShown() const { return m_spinner.running(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintContent(QPainter& painter) override;

private:
    LoginButtonLook m_look;
    bool m_busy = false;
    MiniSpinner m_spinner;
};
