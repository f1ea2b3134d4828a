#pragma once
// The editor of the service's LAN proxy: switch, port, user name and password, saved
// together; what to type on the other device, with a copy button. Switching on fills an
// empty user name and password with generated ones. The proxy is never saved switched
// on without a user name and a password: it would be open to the whole network.

#include "lanproxy.h"
#include "notices/noticewait.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class Core;
class QLineEdit;
class QVBoxLayout;
class QuibGlassButton;
class QuibPlainButton;
class QuibTextLabel;
class SettingsError;
class SettingsSection;
class SettingsToggle;
class SupportFrame;

struct LanProxyLook
{
    int labelWidth = 70, fieldSpacing = 10, lineSpacing = 4, rowSpacing = 12;
};

class LanProxyView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Прокси для сети");
    static inline const QString introText = QStringLiteral(
        "Устройства в той же сети (телевизор, приставка, второй компьютер) прописывают этот адрес как прокси и ходят "
        "через ваш туннель. Логин и пароль обязательны — иначе прокси открыт всей сети.");
    static inline const QString sectionText = QStringLiteral("Прокси");
    static inline const QString switchText = QStringLiteral("Включить прокси");
    static inline const QString offNote = QStringLiteral("SOCKS5 и HTTP на одном порту");
    static inline const QString deviceText = QStringLiteral("Ввести на устройстве");
    static inline const QString saveText = QStringLiteral("Сохранить");
    static inline const QString savedText = QStringLiteral("Сохранено");
    static inline const QString closingText = QStringLiteral(
        "На устройстве: настройки Wi-Fi → прокси «вручную» → адрес и порт выше, логин и пароль. Работает, пока "
        "туннель поднят.");
    static inline const QString openProxyText =
        QStringLiteral("Укажите логин и пароль: без них прокси открыт всей сети.");
    static inline const QString portRangeText = QStringLiteral("Порт — число от 1 до 65535.");
    static inline const QString weakPassText =
        QStringLiteral("Пароль короче 10 знаков: в сети его легко подобрать.");
    static constexpr double loadTimeout = 15, saveTimeout = 20; // seconds
    static constexpr std::chrono::milliseconds savedFor{2000};

    LanProxyView(AppModel& model, Core& core, QWidget* parent = nullptr);

    // Tests wake the saved mark's pause themselves.
    void setSleeper(NoticeWait::Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    static QString randomPass() { return LanProxy::randomPass(); }

    QCoro::Task<> load();
    QCoro::Task<> save();
    // The switch's action.
    void flipSwitch(bool on);

    const std::optional<LanProxyState>& loaded() const { return m_loaded; }
    bool enabledShown() const { return m_enabled; }
    QString port() const;
    QString user() const;
    QString pass() const;
    const std::optional<QString>& error() const { return m_error; }
    // The error line as shown: the error, else the warning about a weak password.
    std::optional<QString> errorLineShown() const { return lineShown(); }
    bool saved() const { return m_saved; }
    bool busy() const { return m_busy; }
    QString addressShown() const;
    QString credentialsShown() const;
    bool deviceShown() const;
    QString switchNoteShown() const;

    QLineEdit* portField() const { return m_port; }
    QLineEdit* userField() const { return m_user; }
    QLineEdit* passField() const { return m_pass; }
    QuibGlassButton* saveButton() const { return m_save; }
    QuibPlainButton* copyButton() const { return m_copy; }
    SettingsToggle* toggle() const { return m_toggle; }
    SupportFrame* frame() const { return m_frame; }

    void copy();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* field(const QString& label, QLineEdit*& edit);
    void render();
    std::optional<QString> lineShown() const;

    AppModel& m_model;
    Core& m_core;
    NoticeWait::Sleeper m_sleeper = NoticeWait::realSleeper();
    LanProxyLook m_look;
    std::optional<LanProxyState> m_loaded;
    bool m_enabled = false;
    std::optional<QString> m_error;
    bool m_saved = false;
    bool m_busy = false;
    QObject* m_showing = nullptr; // one per showing; a newer showing drops the older load

    SupportFrame* m_frame;
    SettingsToggle* m_toggle;
    QLineEdit* m_port;
    QLineEdit* m_user;
    QLineEdit* m_pass;
    SettingsSection* m_device;
    QuibTextLabel* m_address;
    QuibTextLabel* m_credentials;
    QuibPlainButton* m_copy;
    SettingsError* m_errorLine;
    QuibGlassButton* m_save;
};
