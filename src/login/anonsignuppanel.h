#pragma once
// A new account without e-mail: consent that a lost key is lost for good, the 12-word
// key the service makes, a copy of it to the clipboard, and the login with that key.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class LoginButton;
class QLabel;
class QuibPlainButton;
class SettingsSwitch;

class AnonSignupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AnonSignupPanel(AppModel& model, QWidget* parent = nullptr);

    bool agreed() const { return m_agreed; }
    const std::optional<QString>& words() const { return m_words; }
    bool copied() const { return m_copied; }
    bool saved() const { return m_saved; }

    void setAgreed(bool on);
    void setSaved(bool on);

    LoginButton* createButton() const { return m_create; }
    LoginButton* loginButton() const { return m_login; }
    QuibPlainButton* copyButton() const { return m_copy; }
    SettingsSwitch* agreeSwitch() const { return m_agreeSwitch; }
    SettingsSwitch* savedSwitch() const { return m_savedSwitch; }
    QLabel* keyLabel() const { return m_key; }
    // Which step shows: the consent (1) or the key (2).
    int step() const { return m_words ? 2 : 1; }

private:
    static QCoro::Task<> createKey(QPointer<AnonSignupPanel> self);
    void copy();
    void refresh();

    AppModel& m_model;
    bool m_agreed = false;
    std::optional<QString> m_words;
    bool m_copied = false;
    bool m_saved = false;

    QWidget* m_consent;
    SettingsSwitch* m_agreeSwitch;
    LoginButton* m_create;
    QWidget* m_keyStep;
    QLabel* m_key;
    QuibPlainButton* m_copy;
    SettingsSwitch* m_savedSwitch;
    LoginButton* m_login;
};
