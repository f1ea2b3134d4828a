#pragma once
// The problem report form: what happened, where to answer, whether to attach the log.
// It sends the report itself; after any reply it refreshes the status. A sent report
// turns the form into a confirmation with the report's number; a refused one shows the
// service's reason and, with the report's text, a button that copies it. Leaving the
// screen does not stop a send under way.

#include "core/account.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class BusyGlassButton;
class QLineEdit;
class QPlainTextEdit;
class QuibGlassButton;
class QuibGlassSurface;
class QuibTextLabel;
class SettingsSwitch;

struct BugReportLook
{
    int pad = 16, spacing = 14, fieldPad = 16, maxWidth = 620;
    double fieldRadius = 22, focusTint = 0.14;
    int minLines = 5, maxLines = 10;
    int sendMinHeight = 34;
    double sealIcon = 56;
    int sealTop = 40, numberPadX = 14, numberPadY = 8, doneTop = 10;
    int titleTop = 10, titleBottom = 6;
};

class BugReportView final : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Сообщить о проблеме");
    static inline const QString introText = QStringLiteral(
        "Опишите, что случилось: что делали и что пошло не так. Отчёт уйдёт в поддержку QUIB.");

    explicit BugReportView(AppModel& model, QWidget* parent = nullptr);

    QString text() const;
    QString contact() const;
    bool logs() const { return m_logs; }
    bool sending() const { return m_sending; }
    const std::optional<BugResult>& result() const { return m_result; }
    // Something to send (not only white space) and no send under way.
    bool canSend() const;
    // The send button's action; nothing while it cannot send.
    void send();
    // Puts the refused report's text on the clipboard.
    void copyReport();

    // The screen's widgets; the form and the confirmation both exist, one shows.
    struct Parts
    {
        QWidget* form = nullptr;
        QWidget* confirmation = nullptr;
        QuibGlassSurface* textCard = nullptr;
        QPlainTextEdit* textField = nullptr;
        QLineEdit* contactField = nullptr;
        SettingsSwitch* logsSwitch = nullptr;
        QWidget* errorRow = nullptr;
        QuibTextLabel* error = nullptr;
        QuibGlassButton* copy = nullptr;
        BusyGlassButton* send = nullptr;
        QWidget* number = nullptr;
        QuibTextLabel* numberText = nullptr;
        QuibGlassButton* done = nullptr;
    };
    const Parts& parts() const { return m_parts; }

    // What is on screen, for tests and renders.
    bool confirmationShown() const;
    // The error line under the form; none while it is hidden.
    std::optional<QString> errorShown() const;
    // "Номер обращения: …" when it shows, else empty.
    QString numberLine() const;
    // That line as drawn at its width, one entry per line.
    QStringList numberLines() const;

private:
    static QCoro::Task<> deliver(QPointer<BugReportView> self, QPointer<AppModel> model, BugRequest request);
    void finish(BugResult result);
    void refresh();
    void fitText();
    void dismiss();
    QWidget* buildForm();
    QWidget* buildConfirmation();

    AppModel& m_model;
    BugReportLook m_look;
    bool m_logs = true;
    bool m_sending = false;
    std::optional<BugResult> m_result;

    Parts m_parts;
};
