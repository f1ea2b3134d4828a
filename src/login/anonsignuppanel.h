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

class AnonSignupPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit AnonSignupPanel(AppModel& model, QWidget* parent = nullptr);

    const std::optional<QString>& words() const { return m_words; }
    bool copied() const { return m_copied; }
    bool saved() const { return m_saved; }

    void setAgreed(bool on);
    void setSaved(bool on);

    // The two steps' widgets.
    struct Parts
    {
        LoginButton* create = nullptr;
        LoginButton* login = nullptr;
        QuibPlainButton* copy = nullptr;
        SettingsSwitch* agree = nullptr;
        SettingsSwitch* saved = nullptr;
        QLabel* key = nullptr;
    };
    const Parts& parts() const { return m_parts; }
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
    Parts m_parts;
    QWidget* m_keyStep;
};
