/*
 * Maps the feed's records to their JSON keys and puts notices in time order. The field tables
 * stand before the codec macros for the same types. Sorting turns each notice's time into a small
 * key, orders the keys and then moves the notices out in that order.
 */
#include "notice.h"

#include "core/internetdate.h"
#include "core/jsoncodec.h"

#include <algorithm>

template <> struct JsonFields<Notice>
{
    static constexpr auto fields =
        std::make_tuple(json::field("id", &Notice::id), json::field("at", &Notice::at),
                        json::field("title", &Notice::title), json::field("text", &Notice::text),
                        json::field("url", &Notice::url), json::field("level", &Notice::level),
                        json::field("seen", &Notice::seen), json::field("dismissed", &Notice::dismissed));
};

template <> struct JsonFields<NoticesBody>
{
    static constexpr auto fields = std::make_tuple(json::field("notices", &NoticesBody::notices));
};

template <> struct JsonFields<NoticesDismissBody>
{
    static constexpr auto fields = std::make_tuple(json::field("ids", &NoticesDismissBody::ids),
                                                   json::field("undo", &NoticesDismissBody::undo));
};

template <> struct JsonFields<NoticesSeenBody>
{
    static constexpr auto fields = std::make_tuple(json::field("ids", &NoticesSeenBody::ids));
};

JSON_RECORD_CODEC(Notice)
JSON_RECORD_CODEC(NoticesBody)
JSON_RECORD_CODEC(NoticesDismissBody)
JSON_RECORD_CODEC(NoticesSeenBody)

std::optional<QDateTime> noticeTime(const QString& at)
{
    return parseInternetDateTime(at, {.fraction = true, .offsetWithoutColon = true});
}

QList<Notice> sortedNewestFirst(QList<Notice> notices)
{
    // Sorted by place, then moved once: a long feed is not copied into a second array
    // beside the first, nor does each notice keep a date object while it is sorted.
    struct Keyed
    {
        std::optional<qint64> msecs;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(notices.size()));
    for (qsizetype i = 0; i < notices.size(); ++i) {
        // Parsed once per notice here, not again in every comparison.
        const auto time = noticeTime(notices.at(i).at);
        keyed.push_back({time ? std::optional(time->toMSecsSinceEpoch()) : std::nullopt, i});
    }
    // An unreadable time counts as the distant past.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // An unreadable time never goes before another, so two of them compare as equal and the
        // stable sort keeps their order.
        if (!a.msecs)
            return false;
        // Times 300, none, 500, 300 come out as indexes 2, 0, 3, 1.
        return !b.msecs || *a.msecs > *b.msecs;
    });
    QList<Notice> out;
    out.reserve(notices.size());
    // Each index occurs once in keyed, so no notice is read after it was moved from.
    for (const Keyed& k : keyed)
        out.append(std::move(notices[k.index]));
    return out;
}
