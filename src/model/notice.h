/*
 * Holds a notice and the table that ties its members to JSON keys of the same names.
 */
#pragma once
// One entry of the service's notice feed.

#include "core/jsoncodec.h"

struct Notice
{
    QString id;
    // Kept as text; nothing here parses it.
    QString at;
    QString title;
    QString text;
    std::optional<QString> url;
    std::optional<QString> level;
    bool seen = false;
    std::optional<bool> dismissed;
    // Compares every member, so a change of seen or dismissed alone makes two notices differ.
    bool operator==(const Notice&) const = default;
};

template <> struct JsonFields<Notice>
{
    using N = Notice;
    static constexpr auto fields = std::make_tuple(
        json::field("id", &N::id), json::field("at", &N::at), json::field("title", &N::title),
        json::field("text", &N::text), json::field("url", &N::url), json::field("level", &N::level),
        json::field("seen", &N::seen), json::field("dismissed", &N::dismissed));
};
