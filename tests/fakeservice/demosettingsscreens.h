#pragma once
// The demo service's recommended-settings policy and resets (the policy lists the
// settings that differ from the installed ones, the policy reset returns those, the full
// reset returns every setting), the account's linked devices, the invitation record,
// the statistics switch and the IP-address overrides.

#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class DemoSettingsScreens : public QObject
{
    Q_OBJECT
public:
    // `settings` gives the demo's settings record to read and change.
    DemoSettingsScreens(FakeService& service, std::function<QJsonObject&()> settings,
                        QObject* parent = nullptr);

    // The record after installation.
    static QJsonObject installed();

private:
    QStringList userSet() const;
    QByteArray policy() const;
    QByteArray devices() const;
    QByteArray overrides() const;
    void serveAccount();

    FakeService& m_service;
    std::function<QJsonObject&()> m_settings;
    QJsonArray m_devices;
    QJsonArray m_overrides;
    bool m_telemetry = true;

public:
    // The statistics choice, for the status report.
    bool telemetry() const { return m_telemetry; }
};
