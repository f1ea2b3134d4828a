#pragma once
// One entry of the service's notice feed and the bodies of the feed requests.

#include "core/jsonrecord.h"

#include <QDateTime>

struct Notice
{
    QString id;
    QString at; // ISO 8601 date-time as the service sent it
    QString title;
    QString text;
    std::optional<QString> url;
    std::optional<QString> level; // "warn" marks an important notice
    bool seen = false;
    std::optional<bool> dismissed; // true: in the read list

    bool isRead() const { return dismissed.value_or(false); }
    bool isActive() const { return !isRead(); }
    bool isUnread() const { return !seen && isActive(); }
    bool isImportant() const { return level == QStringLiteral("warn"); }
    bool operator==(const Notice&) const = default;
};

// Reply of GET /api/notices.
struct NoticesBody
{
    QList<Notice> notices;
    bool operator==(const NoticesBody&) const = default;
};

// Body of POST /api/notices/dismiss; both keys are always sent.
struct NoticesDismissBody
{
    QStringList ids;
    bool undo = false;
};

// Body of POST /api/notices/seen; an empty list means every notice.
struct NoticesSeenBody
{
    QStringList ids;
};

// The time of a notice: full date, "T", hours, minutes, seconds (a fraction allowed) and
// "Z" or an offset. Anything else gives none and sorts after every readable time.
std::optional<QDateTime> noticeTime(const QString& at);

// Newest first; equal times and unreadable ones keep the service's order.
QList<Notice> sortedNewestFirst(QList<Notice> notices);

// Read and written by the codec in notice.cpp.
JSON_RECORD(Notice);
JSON_RECORD(NoticesBody);
JSON_RECORD(NoticesDismissBody);
JSON_RECORD(NoticesSeenBody);
