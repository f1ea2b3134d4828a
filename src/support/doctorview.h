#pragma once
// The connection doctor: asks the service to check the connection, lists its findings,
// passed or failed, and offers the service's repair for each failed one. A repair that
// the service refuses because the state changed meanwhile starts a new check.

#include "doctorrecords.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class Core;
class QVBoxLayout;
class QuibGlassButton;
class QuibPlainButton;
class QuibTextLabel;
class SettingsError;
class SettingsRowLabel;
class SupportFrame;
class SpinnerWheel;

struct DoctorLook
{
    int rowPadX = 14, rowPadY = 8, rowSpacing = 10, lineSpacing = 2, markTop = 2, spinner = 16;
    double mark = 18;
};

class DoctorView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Проверить и починить");
    static inline const QString sectionText = QStringLiteral("Диагностика");
    static inline const QString checkText = QStringLiteral("Проверить соединение");
    static inline const QString checkNote =
        QStringLiteral("Сеть, адреса сайтов, сервер и туннель по очереди. Занимает до минуты");
    static inline const QString checkingNote = QStringLiteral("Проверяю…");
    static inline const QString fixText = QStringLiteral("Исправить");
    static inline const QString changedText = QStringLiteral("Состояние изменилось, проверяю заново");
    static constexpr double checkTimeout = 90, fixTimeout = 180; // seconds

    explicit DoctorView(Core& core, QWidget* parent = nullptr);

    QCoro::Task<> run(std::optional<QString> message);
    QCoro::Task<> fix(DoctorFinding finding);

    const std::optional<DoctorReport>& report() const { return m_report; }
    bool checking() const { return m_checking; }
    const QString& fixing() const { return m_fixing; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& note() const { return m_note; }
    bool noteOk() const { return m_noteOk; }

    // What is on screen.
    QuibPlainButton* checkButton() const { return m_check; }
    QString checkNoteShown() const;
    QString summaryShown() const; // empty when no summary row
    bool summaryRed() const;
    // One entry per finding row: "ok"/"fail", name, detail, advice, "button"/"spinner"/"" joined by "|".
    QStringList findingsShown() const;
    QList<QuibGlassButton*> fixButtons() const;
    QString noteShown() const;
    QString errorShown() const;
    bool spinnerShown() const;
    SupportFrame* frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* finding(const DoctorFinding& f);
    void render();

    Core& m_core;
    DoctorLook m_look;
    std::optional<DoctorReport> m_report;
    bool m_checking = false;
    QString m_fixing;
    std::optional<QString> m_error;
    std::optional<QString> m_note;
    bool m_noteOk = false;

    SupportFrame* m_frame;
    QuibPlainButton* m_check;
    SettingsRowLabel* m_checkLabel;
    QVBoxLayout* m_results;
    QWidget* m_resultsBlock = nullptr;
    QStringList m_findingsShown;
    QString m_summaryShown;
    bool m_summaryRed = false;
    QuibTextLabel* m_noteLine;
    SettingsError* m_errorLine;
    QWidget* m_spinnerRow;
};
