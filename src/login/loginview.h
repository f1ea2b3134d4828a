#pragma once
// The screen of a client with no logged-in account: five ways in (a code mailed to an
// address, which is where it starts; e-mail and password; the account key; a QR code
// that another device approves; a new account without e-mail). It only calls the
// model's operations; a login that succeeds shows in the model's status, and the root
// view then replaces this screen.

#include "login/anonsignuppanel.h"
#include "login/logintiming.h"
#include "login/otpview.h"
#include "login/qrloginpanel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class GlassField;
class LoginButton;
class LoginMessage;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpacerItem;
class QuibGlassButton;
class QuibPlainButton;
class ShrinkLabel;
class SlideStage;
class LoginMark;

class LoginView : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { code, password, key, qr, anon };
    Q_ENUM(Mode)
    enum class Field { email, password, key };

    static inline const QString alreadySentHint = QStringLiteral("Код уже отправлен. Введите его из письма");

    explicit LoginView(AppModel& model, QWidget* parent = nullptr);
    ~LoginView() override;

    // The clock and sleeper handed to the code entry and the QR panel made from now on.
    void setTiming(LoginTiming timing) { m_timing = std::move(timing); }

    Mode mode() const { return m_mode; }
    bool codeSent() const { return m_codeSent; }
    qint64 retryAfter() const { return m_retryAfter; }
    const std::optional<QString>& codeHint() const { return m_codeHint; }
    bool sending() const { return m_sending; }
    std::optional<Field> focus() const;

    // A way in from the list (or "Назад" with Mode::code): the mode changes and the
    // message line empties.
    void chooseMode(Mode mode);
    // Asks for a code for the address typed, when it is one and nothing runs.
    void sendCode();

    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QPlainTextEdit* keyField() const { return m_key; }
    GlassField* emailBox() const { return m_emailBox; }
    GlassField* passwordBox() const { return m_passwordBox; }
    GlassField* keyBox() const { return m_keyBox; }
    LoginButton* mainButton() const { return m_main; }
    QuibGlassButton* backButton() const { return m_backButton; }
    LoginMessage* messageLine() const { return m_message; }
    ShrinkLabel* subtitle() const { return m_subtitle; }
    QuibPlainButton* otherButton(Mode mode) const;
    QuibPlainButton* privacyLink() const { return m_privacy; }
    QWidget* form() const;
    OTPView* otp() const { return m_otp; }
    QrLoginPanel* qrPanel() const { return m_qr; }
    AnonSignupPanel* anonPanel() const { return m_anon; }
    // The subtitle text key of a mode.
    static QString subtitleKey(Mode mode);
    // Whether the main button of the current mode may be pressed (none in QR and anon).
    bool mainEnabled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> sendCodeTask(QPointer<LoginView> self, QString email);
    void buildForm();
    void applyMode();
    void focusForMode();
    void showCodeEntry();
    void backFromCodeEntry();
    void runMain();
    void refresh();
    void fitKeyField();
    void syncFocus();
    bool reduceMotion() const;

    AppModel& m_model;
    LoginTiming m_timing = LoginTiming::real();

    Mode m_mode = Mode::code;
    bool m_codeSent = false;
    qint64 m_retryAfter = 60;
    bool m_sending = false;
    bool m_shownOnce = false;
    std::optional<QString> m_codeHint;

    SlideStage* m_stage = nullptr;
    QScrollArea* m_formPage = nullptr;
    QWidget* m_backRow = nullptr;
    QuibGlassButton* m_backButton = nullptr;
    QSpacerItem* m_markSpace = nullptr;
    LoginMark* m_mark = nullptr;
    ShrinkLabel* m_subtitle = nullptr;
    QWidget* m_block = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    QPlainTextEdit* m_key = nullptr;
    GlassField* m_emailBox = nullptr;
    GlassField* m_passwordBox = nullptr;
    GlassField* m_keyBox = nullptr;
    LoginButton* m_main = nullptr;
    QPointer<QrLoginPanel> m_qr;
    QPointer<AnonSignupPanel> m_anon;
    LoginMessage* m_message = nullptr;
    QWidget* m_others = nullptr;
    QList<QPair<Mode, QuibPlainButton*>> m_otherButtons;
    QuibPlainButton* m_privacy = nullptr;
    QPointer<OTPView> m_otp;
};
