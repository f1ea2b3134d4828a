#pragma once
// The connection doctor's state and its two requests, without a widget: a check lists the
// service's findings, a repair runs the service's fix for one failed finding. A repair
// refused because the state changed meanwhile starts a new check. Every change is
// announced by changed(); the screen redraws from the state.

#include "doctorrecords.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class Core;

class ConnectionDoctor final : public QObject
{
    Q_OBJECT
public:
    static inline const QString changedText = QStringLiteral("Состояние изменилось, проверяю заново");

    explicit ConnectionDoctor(Core& core, QObject* parent = nullptr);

    // A check; `message` is shown as the error line while it runs.
    QCoro::Task<> run(std::optional<QString> message);
    QCoro::Task<> fix(DoctorFinding finding);

    const std::optional<DoctorReport>& report() const { return m_report; }
    bool checking() const { return m_checking; }
    // The action of the repair running, empty when none runs.
    const QString& fixing() const { return m_fixing; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& note() const { return m_note; }
    bool noteOk() const { return m_noteOk; }

Q_SIGNALS:
    void changed();

private:
    Core& m_core;
    std::optional<DoctorReport> m_report;
    bool m_checking = false;
    QString m_fixing;
    std::optional<QString> m_error;
    std::optional<QString> m_note;
    bool m_noteOk = false;
};
