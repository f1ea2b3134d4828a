/*
 * Fetches a diagnosis from the service and applies fixes to its findings, emitting changed()
 * whenever listeners should read the state again. A fix answered with a conflict falls back to
 * run() for a fresh report. Both coroutines can outlive the object, so they check a guarded
 * pointer after each wait before touching members.
 */
#include "connectiondoctor.h"

#include "core/attempt.h"
#include "core/core.h"

#include <QPointer>

namespace {

// The service's own message of the exception being handled (its raw text for a service
// error), or the user text for any other failure; call inside a catch block.
QString doctorRawFailure()
{
    try {
        throw;
    } catch (const APIError& e) {
        return e.message;
    } catch (...) {
        return describeCurrentError();
    }
}

} // namespace

ConnectionDoctor::ConnectionDoctor(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

// The message stands as the error during the check; a good report clears it, while a failure
// replaces it and keeps the previous report.
QCoro::Task<> ConnectionDoctor::run(std::optional<QString> message)
{
    QPointer<ConnectionDoctor> self(this);
    m_checking = true;
    m_error = std::move(message);
    m_note.reset();
    Q_EMIT changed();
    auto report = co_await attempt<std::optional<DoctorReport>>(m_core, Endpoints::doctor);
    if (!self)
        co_return;
    if (report.failure) {
        m_error = report.failure;
    } else {
        m_report = std::move(*report.value);
        m_error.reset();
    }
    m_checking = false;
    Q_EMIT changed();
}

QCoro::Task<> ConnectionDoctor::fix(DoctorFinding finding)
{
    // Without a report or an action nothing is sent and no change is signalled.
    if (!m_report || !finding.action)
        co_return;
    QPointer<ConnectionDoctor> self(this);
    m_fixing = *finding.action;
    m_note.reset();
    m_error.reset();
    Q_EMIT changed();
    const DoctorFixBody body{*finding.action, m_report->epoch.value_or(0)};
    std::optional<DoctorFixResult> result;
    QString failure;
    QString raw;
    try {
        result = co_await m_core.send<DoctorFixResult>(Endpoints::doctorFix, body);
    } catch (const std::exception&) {
        // Both texts are read inside the catch, while the exception is current: raw decides
        // whether this is a conflict, failure is what gets shown.
        failure = describeCurrentError();
        raw = doctorRawFailure();
    }
    if (!self)
        co_return;
    if (result) {
        if (result->report)
            m_report = result->report;
        const Doctor::Note note = Doctor::fixNote(finding.name, *result);
        m_note = note.text;
        m_noteOk = note.ok;
        m_fixing.clear();
        Q_EMIT changed();
        co_return;
    }
    m_fixing.clear();
    if (!Doctor::isConflict(raw)) {
        m_error = failure;
        Q_EMIT changed();
        co_return;
    }
    co_await run(changedText);
    if (!self)
        co_return;
    m_fixing.clear();
    Q_EMIT changed();
}
