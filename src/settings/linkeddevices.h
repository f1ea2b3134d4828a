#pragma once
// The account's linked devices as the service reports them and unlinking one: the list,
// the error line's text and the device a question is open for. A failed reload keeps the
// list already read; an unlinked device leaves the list at once, before the reload answers.
// Answers that come after the owner has gone change nothing.

#include "core/account.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

class Core;

namespace DeviceTexts {
// The row icon for a device type.
QString symbol(const QString& type);
// The display name: the name, or "Без названия" when it is empty (looked up).
QString name(const AccountDevice& device);
// The last-seen text for an internet date-time (date, "T", time to the second, zone),
// looked up; empty for none or anything else. `now` decides today and yesterday.
QString seen(const std::optional<QString>& lastSeen, const QDateTime& now = QDateTime::currentDateTime());
// The row's subtitle: "это устройство" for this device, else type label and last seen.
QString subtitle(const AccountDevice& device, const QDateTime& now = QDateTime::currentDateTime());
// The header over the list, looked up.
QString header(const DevicesBody& body);
} // namespace DeviceTexts

class LinkedDevices final : public QObject
{
    Q_OBJECT
public:
    explicit LinkedDevices(Core& core, QObject* parent = nullptr);

    const std::optional<DevicesBody>& body() const { return m_body; }
    const std::optional<QString>& error() const { return m_error; }
    // Every failed load or unlink so far: a failure in the same words as the one before is
    // still a new one, to be told.
    int failures() const { return m_failures; }
    // The device the open question is about.
    const std::optional<AccountDevice>& removing() const { return m_removing; }
    void setRemoving(std::optional<AccountDevice> device);

    void load();
    void remove(const AccountDevice& device);

Q_SIGNALS:
    // The list or the error line changed.
    void changed();

private:
    static QCoro::Task<> loadTask(QPointer<LinkedDevices> self, Core& core);
    static QCoro::Task<> removeTask(QPointer<LinkedDevices> self, Core& core, AccountDevice device);

    Core& m_core;
    std::optional<DevicesBody> m_body;
    std::optional<QString> m_error;
    int m_failures = 0;
    std::optional<AccountDevice> m_removing;
};
