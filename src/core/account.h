#pragma once
// Account, device-login, referral, override and problem-report records.

#include "jsoncodec.h"

struct LoginRequest // sent
{
    QString email;
    QString password;
    QString key;
};

struct LoginResult
{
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

template <>
struct JsonFields<LoginRequest>
{
    using L = LoginRequest;
    static constexpr auto fields =
        std::make_tuple(json::field("email", &L::email), json::field("password", &L::password), json::field("key", &L::key));
};

template <>
struct JsonFields<LoginResult>
{
    using L = LoginResult;
    static constexpr auto fields = std::make_tuple(json::field("loggedIn", &L::loggedIn), json::field("device", &L::device),
                                                   json::field("warning", &L::warning), json::field("error", &L::error));
};

template <>
struct JsonFields<DeviceLogin>
{
    using D = DeviceLogin;
    static constexpr auto fields = std::make_tuple(json::field("code", &D::code), json::field("url", &D::url),
                                                   json::field("expiresIn", &D::expiresIn),
                                                   json::field("interval", &D::interval));
};

template <>
struct JsonFields<DeviceLoginInfo>
{
    using D = DeviceLoginInfo;
    static constexpr auto fields = std::make_tuple(json::field("device_name", &D::deviceName),
                                                   json::field("device_type", &D::deviceType),
                                                   json::field("country", &D::country));
};

template <>
struct JsonFields<OkBody>
{
    static constexpr auto fields = std::make_tuple(json::field("ok", &OkBody::ok));
};

template <>
struct JsonFields<Referral>
{
    using R = Referral;
    static constexpr auto fields =
        std::make_tuple(json::field("url", &R::url), json::field("code", &R::code), json::field("invited", &R::invited),
                        json::field("activated", &R::activated), json::field("reward", &R::reward),
                        json::field("terms", &R::terms));
};

template <>
struct JsonFields<AccountDevice>
{
    using A = AccountDevice;
    static constexpr auto fields =
        std::make_tuple(json::field("hwid", &A::hwid), json::field("name", &A::name), json::field("type", &A::type),
                        json::field("last_seen", &A::lastSeen), json::field("current", &A::current));
};

template <>
struct JsonFields<DevicesBody>
{
    static constexpr auto fields =
        std::make_tuple(json::field("devices", &DevicesBody::devices), json::field("limit", &DevicesBody::limit));
};

template <>
struct JsonFields<Override>
{
    static constexpr auto fields = std::make_tuple(json::field("host", &Override::host), json::field("ips", &Override::ips));
};

template <>
struct JsonFields<OverridesBody>
{
    static constexpr auto fields = std::make_tuple(json::field("overrides", &OverridesBody::overrides));
};

template <>
struct JsonFields<BugRequest>
{
    using B = BugRequest;
    static constexpr auto fields = std::make_tuple(json::field("text", &B::text), json::field("contact", &B::contact),
                                                   json::field("logs", &B::logs), json::field("dismiss", &B::dismiss));
};

template <>
struct JsonFields<BugResult>
{
    using B = BugResult;
    static constexpr auto fields = std::make_tuple(json::field("sent", &B::sent), json::field("id", &B::id),
                                                   json::field("error", &B::error), json::field("report", &B::report));
};
