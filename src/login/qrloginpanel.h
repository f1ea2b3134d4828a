#pragma once
// The QR login: asks the service for a short login code, shows it with a QR image of its
// login address, and polls at the service's pace until another device of the account
// approves it. A code that runs out, or whose poll fails, is replaced without a word.
// The loop starts when the panel first shows and ends with the panel.

#include "core/account.h"
#include "login/logintiming.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class LoginSpinner;
class QLabel;
class QuibGlassSurface;

class QrLoginPanel final : public QWidget
{
    Q_OBJECT
public:
    // The instruction under the code; the sentence with the address is the text key.
    static inline const QString instructionText =
        QStringLiteral("Отсканируйте код в QUIB на другом устройстве или введите его на quib.example/tv");

    explicit QrLoginPanel(AppModel& model, LoginTiming timing = LoginTiming::real(),
                          QWidget* parent = nullptr);

    const std::optional<DeviceLogin>& login() const { return m_login; }
    bool running() const { return m_running; }
    // What is on show: the spinner, or the code with its picture and instruction.
    bool spinnerShown() const;
    // What shows the code.
    struct Parts
    {
        QLabel* code = nullptr;
        QLabel* image = nullptr;
        QLabel* instruction = nullptr;
    };
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> loop(QPointer<QrLoginPanel> self);
    void setLogin(const DeviceLogin& login);

    AppModel& m_model;
    LoginTiming m_timing;
    std::optional<DeviceLogin> m_login;
    bool m_started = false;
    bool m_running = false;

    QuibGlassSurface* m_card;
    QWidget* m_waiting;
    LoginSpinner* m_spinner;
    QWidget* m_shown;
    QWidget* m_qrPlate;
    Parts m_parts;
};
