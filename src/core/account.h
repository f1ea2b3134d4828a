/*
 * Plain value types that carry account data between the service and the rest of the program.
 * LoginRequest and BugRequest go out and have no operator==; the others can be compared member by
 * member. An optional member keeps "not given" apart from an empty text, zero or false. A member
 * added here also needs an entry in its JsonFields table in account.cpp to take part in the JSON.
 */
#pragma once
// Account, device-login, referral, override and problem-report records.

#include "core/jsonrecord.h"

struct LoginRequest // sent
{
    QString email;
    QString password;
    QString key;
};

struct LoginResult
{
    // False until set, so a default-made result never counts as a login.
    bool loggedIn = false;
    std::optional<QString> device;
    std::optional<QString> warning;
    std::optional<QString> error;
    bool operator==(const LoginResult&) const = default;
};

struct DeviceLogin
{
    QString code;
    QString url;
    // Neither time has a default, so a caller has to cope with none for both.
    std::optional<qint64> expiresIn;
    std::optional<qint64> interval;
    bool operator==(const DeviceLogin&) const = default;
};

struct DeviceLoginInfo
{
    QString deviceName; // "device_name"
    QString deviceType; // "device_type"
    std::optional<QString> country;
    bool operator==(const DeviceLoginInfo&) const = default;
};

struct OkBody
{
    // Three states: none says nothing about the outcome, whereas false denies it.
    std::optional<bool> ok;
    bool operator==(const OkBody&) const = default;
};

struct Referral
{
    QString url;
    QString code;
    qint64 invited = 0;
    qint64 activated = 0;
    std::optional<QString> reward;
    std::optional<QString> terms;
    bool operator==(const Referral&) const = default;
};

struct AccountDevice
{
    QString hwid;
    QString name;
    QString type;
    std::optional<QString> lastSeen; // "last_seen"
    std::optional<bool> current;
    bool operator==(const AccountDevice&) const = default;
};

struct DevicesBody
{
    // Order counts in the comparison below: the same two devices listed the other way round make
    // the bodies unequal.
    QList<AccountDevice> devices;
    qint64 limit = 0;
    bool operator==(const DevicesBody&) const = default;
};

struct Override
{
    QString host;
    QStringList ips;
    bool operator==(const Override&) const = default;
};

struct OverridesBody
{
    QList<Override> overrides;
    bool operator==(const OverridesBody&) const = default;
};

struct BugRequest // sent
{
    QString text;
    QString contact;
    bool logs = false;
    bool dismiss = false;
};

struct BugResult
{
    std::optional<bool> sent;
    std::optional<QString> id;
    std::optional<QString> error;
    std::optional<QString> report;
    bool operator==(const BugResult&) const = default;
};

// Display label of a device type of the service; none for the empty text.
std::optional<QString> deviceTypeLabel(const QString& type);

// Read and written by the codec in account.cpp.
JSON_RECORD(LoginRequest);
JSON_RECORD(LoginResult);
JSON_RECORD(DeviceLogin);
JSON_RECORD(DeviceLoginInfo);
JSON_RECORD(OkBody);
JSON_RECORD(Referral);
JSON_RECORD(AccountDevice);
JSON_RECORD(DevicesBody);
JSON_RECORD(Override);
JSON_RECORD(OverridesBody);
JSON_RECORD(BugRequest);
JSON_RECORD(BugResult);
