#pragma once
// The connection doctor's screen: the check button, the findings, passed or failed, with
// the service's repair for each failed one, and the result of the last repair. Each
// showing checks at once.

#include "connectiondoctor.h"

#include <QPointer>
#include <QWidget>

#include <memory>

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

class DoctorView final : public QWidget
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
    // What a reader hears when a check ends with no summary to show.
    static inline const QString checkedText = QStringLiteral("Проверка завершена");

    // What the screen is made of, and what its rows show.
    struct Parts
    {
        SupportFrame* frame = nullptr;
        QuibPlainButton* check = nullptr;
        SettingsRowLabel* checkLabel = nullptr;
        QWidget* results = nullptr; // the summary and finding rows; none while checking
        QuibTextLabel* note = nullptr;
        SettingsError* error = nullptr;
        QWidget* spinner = nullptr;
        SpinnerWheel* wheel = nullptr; // the check's, in `spinner`
        // One entry per finding row: "ok"/"fail", name, detail, advice, "button"/"spinner"/"" joined by "|".
        QStringList findings;
        QString summary; // empty when no summary row
        bool summaryRed = false;
    };

    explicit DoctorView(std::unique_ptr<ConnectionDoctor> doctor, QWidget* parent = nullptr);
    ~DoctorView() override;

    ConnectionDoctor& doctor() const { return *m_doctor; }
    const Parts& parts() const { return m_parts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* finding(const DoctorFinding& f);
    void render();
    void refocus();
    // Moves the focus from a control about to go straight to what stands in its place.
    bool handOver(const QString& name);
    void announceResult();

    std::unique_ptr<ConnectionDoctor> m_doctor;
    DoctorLook m_look;
    Parts m_parts;
    QVBoxLayout* m_results;
    // The focused repair (by its name) while its block is rebuilt, until it lands.
    QString m_refocus;
    QPointer<QWidget> m_handedTo;
    // What the last drawing found running: a reader is told what it ended with.
    bool m_wasChecking = false;
    bool m_wasFixing = false;
};
