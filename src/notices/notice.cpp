#include "notice.h"

#include "core/internetdate.h"
#include "core/jsoncodec.h"

#include <algorithm>

template <>
struct JsonFields<Notice>
{
    static constexpr auto fields = std::make_tuple(
        json::field("id", &Notice::id), json::field("at", &Notice::at), json::field("title", &Notice::title),
        json::field("text", &Notice::text), json::field("url", &Notice::url), json::field("level", &Notice::level),
        json::field("seen", &Notice::seen), json::field("dismissed", &Notice::dismissed));
};

template <>
struct JsonFields<NoticesBody>
{
    static constexpr auto fields = std::make_tuple(json::field("notices", &NoticesBody::notices));
};

template <>
struct JsonFields<NoticesDismissBody>
{
    static constexpr auto fields = std::make_tuple(json::field("ids", &NoticesDismissBody::ids),
                                                   json::field("undo", &NoticesDismissBody::undo));
};

template <>
struct JsonFields<NoticesSeenBody>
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
    struct Keyed
    {
        std::optional<QDateTime> time;
        Notice notice;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(notices.size());
    for (Notice& n : notices) {
        auto time = noticeTime(n.at);
        keyed.push_back({std::move(time), std::move(n)});
    }
    // An unreadable time counts as the distant past.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (!a.time)
            return false;
        return !b.time || *a.time > *b.time;
    });
    QList<Notice> out;
    out.reserve(qsizetype(keyed.size()));
    for (Keyed& k : keyed)
        out.append(std::move(k.notice));
    return out;
}
