#pragma once
// The screen "Устройства": the account's linked devices as the service reports them,
// how many places are taken, and unlinking any device but this one after a question.
// It calls the service itself and keeps its own error line; a failed reload keeps the
// list already shown. It loads each time it is shown and on F5 / Ctrl+R.

#include "core/account.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class Core;
class QLabel;
class QuibAsk;
class QuibGlassButton;
class QuibTextLabel;
class SettingsError;
class SettingsFrame;
class SettingsSection;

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

class DevicesView : public QWidget
{
    Q_OBJECT
public:
    explicit DevicesView(Core& core, QWidget* parent = nullptr);

    const std::optional<DevicesBody>& body() const { return m_body; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<AccountDevice>& removing() const { return m_removing; }

    void load();
    // Asks before unlinking the device.
    void askRemove(const AccountDevice& device);
    void remove(const AccountDevice& device);

    SettingsFrame* frame() const { return m_frame; }
    QuibTextLabel* headerLabel() const { return m_header; }
    SettingsSection* section() const { return m_section; }
    QWidget* progress() const { return m_progress; }
    SettingsError* errorLine() const { return m_errorLine; }
    QuibAsk* question() const { return m_ask; }
    // The unlink button of the device with this hwid; null for this device.
    QuibGlassButton* unlinkButton(const QString& hwid) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> loadTask(QPointer<DevicesView> self, Core& core);
    static QCoro::Task<> removeTask(QPointer<DevicesView> self, Core& core, AccountDevice device);
    void render();
    QWidget* row(const AccountDevice& device);

    Core& m_core;
    std::optional<DevicesBody> m_body;
    std::optional<QString> m_error;
    std::optional<AccountDevice> m_removing;
    SettingsFrame* m_frame;
    QuibTextLabel* m_header;
    QWidget* m_sectionSlot;
    SettingsSection* m_section = nullptr;
    QWidget* m_progress;
    SettingsError* m_errorLine;
    QuibAsk* m_ask;
};
