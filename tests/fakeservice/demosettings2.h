#pragma once
// The demo service's recommended-settings policy and resets: the policy lists the
// settings that differ from the installed ones, the policy reset returns those, and
// the full reset returns every setting.

#include "fakeservice.h"

#include <QJsonObject>

#include <functional>

class DemoSettings2 : public QObject
{
    Q_OBJECT
public:
    // `settings` gives the demo's settings record to read and change.
    DemoSettings2(FakeService& service, std::function<QJsonObject&()> settings, QObject* parent = nullptr);

    // The record after installation.
    static QJsonObject installed();

private:
    QStringList userSet() const;
    QByteArray policy() const;

    FakeService& m_service;
    std::function<QJsonObject&()> m_settings;
};
