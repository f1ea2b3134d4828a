#pragma once
// The desktop as seen over D-Bus: the settings portal for the colour scheme and
// GNOME's animation switch, power-profiles-daemon for the power-saver profile, and
// sysconf for the memory size. Every source is optional; a missing one keeps its
// default (no wish, motion on, normal power). Replies arrive asynchronously so
// start-up never waits on the bus.

#include "platform/desktopprobes.h"

#include <QDBusMessage>

class LiveDesktopProbes final : public DesktopProbes
{
    Q_OBJECT
public:
    explicit LiveDesktopProbes(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);
    void onPowerPropertiesChanged(const QDBusMessage& message);

private:
    void readSetting(const QString& group, const QString& key);
    void applySetting(const QString& group, const QString& key, const QVariant& value);
    void readPowerProfile(const QString& service, const QString& path, const QString& interface);
};
