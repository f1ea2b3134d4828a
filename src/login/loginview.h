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

class LoginView final : public QWidget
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

    // The screen's widgets; the code entry and the QR and new-account panels exist only
    // while their way in is chosen.
    struct Parts
    {
        QLineEdit* email = nullptr;
        QLineEdit* password = nullptr;
        QPlainTextEdit* key = nullptr;
        GlassField* emailBox = nullptr;
        GlassField* passwordBox = nullptr;
        GlassField* keyBox = nullptr;
        LoginButton* main = nullptr;
        QuibGlassButton* back = nullptr;
        LoginMessage* message = nullptr;
        ShrinkLabel* subtitle = nullptr;
        QuibPlainButton* privacy = nullptr;
        QScrollArea* form = nullptr;
        QPointer<OTPView> otp;
        QPointer<QrLoginPanel> qr;
        QPointer<AnonSignupPanel> anon;
        QList<QPair<Mode, QuibPlainButton*>> others;
        // The button in the list of other ways in that chooses `mode`.
        QuibPlainButton* other(Mode mode) const;
    };
    const Parts& parts() const { return m_parts; }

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

    Parts m_parts;
    SlideStage* m_stage = nullptr;
    QWidget* m_backRow = nullptr;
    QSpacerItem* m_markSpace = nullptr;
    LoginMark* m_mark = nullptr;
    QWidget* m_block = nullptr;
    QWidget* m_others = nullptr;
};
