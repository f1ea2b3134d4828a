/*
 * Ties the account records to their JSON form and names device types for display. Each JsonFields
 * table pairs a key with a member, and the JSON_RECORD_CODEC lines below supply the codecs. The
 * tables come first because a template specialisation has to be declared before anything
 * instantiates it. The key strings are the contract with the service: a member can be renamed
 * freely, a key cannot.
 */
#include "account.h"

#include "core/jsoncodec.h"

template <> struct JsonFields<LoginRequest>
{
    using L = LoginRequest;
    static constexpr auto fields = std::make_tuple(
        json::field("email", &L::email), json::field("password", &L::password), json::field("key", &L::key));
};

template <> struct JsonFields<LoginResult>
{
    using L = LoginResult;
    static constexpr auto fields =
        std::make_tuple(json::field("loggedIn", &L::loggedIn), json::field("device", &L::device),
                        json::field("warning", &L::warning), json::field("error", &L::error));
};

template <> struct JsonFields<DeviceLogin>
{
    using D = DeviceLogin;
    // Keys here are in camel case while device_name and last_seen use underscores, so no single
    // rule derives a key from its member; each is spelt out.
    static constexpr auto fields =
        std::make_tuple(json::field("code", &D::code), json::field("url", &D::url),
                        json::field("expiresIn", &D::expiresIn), json::field("interval", &D::interval));
};

template <> struct JsonFields<DeviceLoginInfo>
{
    using D = DeviceLoginInfo;
    static constexpr auto fields =
        std::make_tuple(json::field("device_name", &D::deviceName),
                        json::field("device_type", &D::deviceType), json::field("country", &D::country));
};

template <> struct JsonFields<OkBody>
{
    static constexpr auto fields = std::make_tuple(json::field("ok", &OkBody::ok));
};

template <> struct JsonFields<Referral>
{
    using R = Referral;
    static constexpr auto fields =
        std::make_tuple(json::field("url", &R::url), json::field("code", &R::code),
                        json::field("invited", &R::invited), json::field("activated", &R::activated),
                        json::field("reward", &R::reward), json::field("terms", &R::terms));
};

template <> struct JsonFields<AccountDevice>
{
    using A = AccountDevice;
    static constexpr auto fields = std::make_tuple(
        json::field("hwid", &A::hwid), json::field("name", &A::name), json::field("type", &A::type),
        json::field("last_seen", &A::lastSeen), json::field("current", &A::current));
};

template <> struct JsonFields<DevicesBody>
{
    // The elements are AccountDevice records, which have their own table above.
    static constexpr auto fields = std::make_tuple(json::field("devices", &DevicesBody::devices),
                                                   json::field("limit", &DevicesBody::limit));
};

template <> struct JsonFields<Override>
{
    static constexpr auto fields =
        std::make_tuple(json::field("host", &Override::host), json::field("ips", &Override::ips));
};

template <> struct JsonFields<OverridesBody>
{
    static constexpr auto fields = std::make_tuple(json::field("overrides", &OverridesBody::overrides));
};

template <> struct JsonFields<BugRequest>
{
    using B = BugRequest;
    static constexpr auto fields =
        std::make_tuple(json::field("text", &B::text), json::field("contact", &B::contact),
                        json::field("logs", &B::logs), json::field("dismiss", &B::dismiss));
};

template <> struct JsonFields<BugResult>
{
    using B = BugResult;
    static constexpr auto fields =
        std::make_tuple(json::field("sent", &B::sent), json::field("id", &B::id),
                        json::field("error", &B::error), json::field("report", &B::report));
};

// One line for each of the twelve tables, the same set as the JSON_RECORD lines in account.h; a
// new record needs its entry in all three places.
JSON_RECORD_CODEC(LoginRequest)
JSON_RECORD_CODEC(LoginResult)
JSON_RECORD_CODEC(DeviceLogin)
JSON_RECORD_CODEC(DeviceLoginInfo)
JSON_RECORD_CODEC(OkBody)
JSON_RECORD_CODEC(Referral)
JSON_RECORD_CODEC(AccountDevice)
JSON_RECORD_CODEC(DevicesBody)
JSON_RECORD_CODEC(Override)
JSON_RECORD_CODEC(OverridesBody)
JSON_RECORD_CODEC(BugRequest)
JSON_RECORD_CODEC(BugResult)

std::optional<QString> deviceTypeLabel(const QString& type)
{
    // Only the comparisons use the lower-cased copy: "Android_TV" is found as "android_tv", while
    // the unknown "Tizen" comes back as "Tizen", not "tizen".
    const QString t = type.toLower();
    if (t == u"android")
        return QStringLiteral("Android");
    // Whole texts are compared, not beginnings, so "android_tv" does not stop at the "android"
    // test above. Four spellings share this label.
    if (t == u"android_tv" || t == u"android-tv" || t == u"androidtv" || t == u"tv")
        return QStringLiteral("Android TV");
    if (t == u"ios")
        return QStringLiteral("iPhone");
    if (t == u"macos")
        return QStringLiteral("Mac");
    if (t == u"windows")
        return QStringLiteral("Windows");
    if (t == u"linux")
        return QStringLiteral("Linux");
    // None lets the caller tell a type that was not given from one that is merely unknown, which
    // is shown under its own name.
    if (t.isEmpty())
        return std::nullopt;
    return type;
}
