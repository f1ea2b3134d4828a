/*
 * Maps JSON keys to the members of the server-list and probe records. Each table is a JsonFields
 * specialization and stands before the codec macro for its type, since a specialization must be
 * declared before a use that would instantiate the general template.
 */
#include "profiles.h"

#include "core/jsoncodec.h"

template <> struct JsonFields<Profile>
{
    using P = Profile;
    // The last key differs from its member because private is a C++ keyword. own and isPrivate are
    // optional, so "no value" stays distinct from false.
    static constexpr auto fields =
        std::make_tuple(json::field("name", &P::name), json::field("protocol", &P::protocol),
                        json::field("transport", &P::transport), json::field("address", &P::address),
                        json::field("port", &P::port), json::field("masked", &P::masked),
                        json::field("own", &P::own), json::field("private", &P::isPrivate));
};

template <> struct JsonFields<ProfilesBody>
{
    static constexpr auto fields = std::make_tuple(json::field("profiles", &ProfilesBody::profiles));
};

template <> struct JsonFields<ProbeResult>
{
    using R = ProbeResult;
    // Of these, only error and rtt decide ProbeResult::failed().
    static constexpr auto fields = std::make_tuple(
        json::field("name", &R::name), json::field("ttfb", &R::ttfb), json::field("status", &R::status),
        json::field("error", &R::error), json::field("rtt", &R::rtt), json::field("jitter", &R::jitter));
};

template <> struct JsonFields<ProbeBody>
{
    static constexpr auto fields = std::make_tuple(json::field("results", &ProbeBody::results));
};

JSON_RECORD_CODEC(Profile)
JSON_RECORD_CODEC(ProfilesBody)
JSON_RECORD_CODEC(ProbeResult)
JSON_RECORD_CODEC(ProbeBody)
