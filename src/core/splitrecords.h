#pragma once
// Split tunnelling as the service keeps it (GET/POST /api/split, read and written
// whole) and the service's own entries (GET /api/policy), plus the two rules that sort
// a typed entry into an address or a site.

#include "core/jsonrecord.h"

#include <QStringList>

#include <optional>

struct SplitState
{
    std::optional<bool> enabled;
    std::optional<QStringList> domains;
    std::optional<QStringList> cidrs;
    std::optional<bool> russiaDirect;
    bool operator==(const SplitState&) const = default;
    // About how long the record is as JSON text: a long one is written off the GUI thread.
    qsizetype textSizeHint() const;
};

struct PolicyRules
{
    std::optional<QStringList> domains;
    std::optional<QStringList> cidrs;
    bool operator==(const PolicyRules&) const = default;
};

// Read and written by the codec in splitrecords.cpp.
JSON_RECORD(SplitState);
JSON_RECORD(PolicyRules);

namespace SplitEntries {
// An IPv4 or IPv6 address, optionally followed by "/" and a whole decimal number that
// fits 64 bits (its value is not checked against the family). Callers pass trimmed,
// lower-cased text; it is stored exactly as given.
bool isAddress(const QString& text);
// The bare host in a typed text: scheme, path, query, fragment, user part, a numeric
// or empty port, trailing dots, a leading "*." and then a leading "www." are dropped.
// May be empty.
QString domain(const QString& text);
// Ascending by Unicode code point, duplicates removed.
QStringList sortedUnique(QStringList list);
} // namespace SplitEntries
