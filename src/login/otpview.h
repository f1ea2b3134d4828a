#pragma once
// The second step of the e-mail login: six cells for the mailed code, submitted by
// itself on the sixth digit; the model's message line or its busy spinner under them;
// and the link that asks for a new code once the countdown has run out.

#include "login/logintiming.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class EnvelopeBadge;
class LoginMessage;
class LoginSpinner;
class OtpCells;
class QuibGlassButton;
class QuibPlainButton;
class ShrinkLabel;

class OTPView final : public QWidget
{
    Q_OBJECT
public:
    // email as typed (trimmed before each request), the wait before the first resend,
    // the hint that replaces the subtitle, and what the back button runs.
    OTPView(AppModel& model, QString email, qint64 retryAfter, std::optional<QString> hint,
            std::function<void()> back, LoginTiming timing = LoginTiming::real(), QWidget* parent = nullptr);

    QString code() const;
    void setCode(const QString& code);
    qint64 wait() const { return m_wait; }
    int shakes() const { return m_shake; }
    bool focused() const;

    // The code entry's widgets.
    struct Parts
    {
        OtpCells* cells = nullptr;
        QuibPlainButton* resend = nullptr;
        QuibGlassButton* back = nullptr;
        ShrinkLabel* subtitle = nullptr;
        LoginMessage* message = nullptr;
        LoginSpinner* spinner = nullptr;
        EnvelopeBadge* envelope = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    // The resend link's text now.
    QString resendText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(const QString& value);
    void submit();
    static QCoro::Task<> submitTask(QPointer<OTPView> self, QString email, QString code);
    static QCoro::Task<> resendTask(QPointer<OTPView> self, QString email);
    static QCoro::Task<> countdown(QPointer<OTPView> self);
    void startCountdown();
    void setWait(qint64 wait);
    void setFocused(bool focused);
    void refresh();
    void describeField();
    bool reduceMotion() const;

    AppModel& m_model;
    QString m_email;
    qint64 m_retryAfter;
    std::optional<QString> m_hint;
    std::function<void()> m_back;
    LoginTiming m_timing;

    qint64 m_wait = 0;
    int m_shake = 0;
    bool m_appeared = false;
    bool m_counting = false;

    Parts m_parts;
};
