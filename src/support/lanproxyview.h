/*
 * Holds the screen's texts, its measures and the pointers to its widgets. The view owns the editor
 * and only refers to the model; editor() and parts() open both the state and the widgets to
 * callers, while building, drawing and copying stay private.
 */
#pragma once
// The screen of the service's LAN proxy: switch, port, user name and password, saved
// together; what to type on the other device, with a copy button.

#include "lanproxyeditor.h"

#include <QWidget>

#include <memory>

class AppModel;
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
    // Pixels. labelWidth is the shared width of the labels before the three fields; rowSpacing
    // serves both those rows and the row with the copy button.
    int labelWidth = 70, fieldSpacing = 10, lineSpacing = 4, rowSpacing = 12;
};

class LanProxyView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Прокси для сети");
    static inline const QString introText =
        QStringLiteral("Устройства в той же сети (телевизор, приставка, второй компьютер) прописывают этот "
                       "адрес как прокси и ходят "
                       "через ваш туннель. Логин и пароль обязательны — иначе прокси открыт всей сети.");
    static inline const QString sectionText = QStringLiteral("Прокси");
    static inline const QString switchText = QStringLiteral("Включить прокси");
    // The switch's subtitle while the proxy is off; render() puts the port line in its place while
    // it is on.
    static inline const QString offNote = QStringLiteral("SOCKS5 и HTTP на одном порту");
    static inline const QString deviceText = QStringLiteral("Ввести на устройстве");
    static inline const QString saveText = QStringLiteral("Сохранить");
    static inline const QString savedText = QStringLiteral("Сохранено");
    static inline const QString closingText =
        QStringLiteral("На устройстве: настройки Wi-Fi → прокси «вручную» → адрес и порт выше, логин и "
                       "пароль. Работает, пока "
                       "туннель поднят.");

    // What the screen is made of.
    struct Parts
    {
        // Plain pointers that own nothing: the constructor fills them, and the widgets belong to
        // their Qt parents. They are valid as long as the view is.
        SupportFrame* frame = nullptr;
        SettingsToggle* toggle = nullptr;
        QLineEdit* port = nullptr;
        QLineEdit* user = nullptr;
        QLineEdit* pass = nullptr;
        SettingsSection* device = nullptr;
        QuibTextLabel* address = nullptr;
        QuibTextLabel* credentials = nullptr;
        QuibPlainButton* copy = nullptr;
        SettingsError* error = nullptr;
        QuibGlassButton* save = nullptr;
    };

    // The editor must not be null, as the constructor already reads it. The model is kept by
    // reference and has to outlive the view.
    LanProxyView(AppModel& model, std::unique_ptr<LanProxyEditor> editor, QWidget* parent = nullptr);
    ~LanProxyView() override;

    // Const only for the view itself: the editor it returns can be changed, and such a change
    // shows through the editor's changed signal.
    LanProxyEditor& editor() const { return *m_editor; }
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // `edit` is an output: it is overwritten with the new line edit.
    QWidget* field(const QString& label, QLineEdit*& edit);
    void render();
    void copy();

    AppModel& m_model;
    std::unique_ptr<LanProxyEditor> m_editor;
    LanProxyLook m_look;
    Parts m_parts;
};
