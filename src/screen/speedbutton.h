#pragma once
// The ping-test button shown while the tunnel is down: a glass button that starts
// the model's ping test; a spinner and "Проверяю пинг серверов…" while it runs.
#include "design/controls/minispinner.h"
#include "design/motion/quibanimatedvalue.h"

#include <QAbstractButton>

class AppModel;

struct SpeedButtonLook
{
    double padX = 20, padY = 11, minHeight = 28 + 2 * 11, spacing = 10;
    double symbol = 18, spinner = 14, radius = -1;
    double disabledOpacity = 0.45;
};

class SpeedButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SpeedButton(AppModel& model, QWidget* parent = nullptr);
    QString shownText() const; // display text
    double symbolScale() const { return m_bounce.value(); }
    bool focusRingShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void onProbe();

    AppModel& m_model;
    SpeedButtonLook m_look;
    qsizetype m_probeCount;
    QuibAnimatedValue m_bounce{1.0};
    MiniSpinner m_spinner;
    bool m_wasProbing = false;
    bool m_keyboardFocus = false;
};
