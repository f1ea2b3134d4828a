#pragma once
// The notices screen's list without widgets: the feed split into the active and read
// tabs, counted, and the shown tab's notices as rows applied as changes, so a reload
// that moves a few notices touches only their rows. Dates are worked out for the rows a
// view asks about, against a time taken when the screen opens or reloads by hand, so a
// reload in the background does not measure every card seen again. A long feed is made
// into rows, compared and planned on the list worker; only the latest feed's rows count.

#include "design/kit/quibkeyedrows.h"
#include "notices/notice.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>

#include <functional>

// One card as the screen shows it: only what is drawn, so a change a card does not show
// (a notice becoming seen) is no change of its row.
struct NoticeRow
{
    QString id;
    QString title;
    QString text;
    QString at;
    std::optional<QString> url;
    bool warn = false; // "warn" in the active tab: orange tint and dot
    bool dot = false;  // unseen when the screen opened, in the active tab
    bool readTab = false;

    QString key() const { return id; }
    bool operator==(const NoticeRow&) const = default;
};

class NoticesModel final : public QuibKeyedRows<NoticeRow>
{
    Q_OBJECT
public:
    // Feeds from this many notices on are made into rows away from the GUI thread.
    static constexpr qsizetype asideFrom = 2000;

    explicit NoticesModel(bool english, QObject* parent = nullptr);

    // The time dates are told from; the clock by default.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Takes the time dates are told from anew.
    void retime();

    // Shows `tab` (0: active, 1: read) of `feed`, newest first as it comes, with a dot
    // on the active notices whose id is in `dots`. A short feed is shown at once, a long
    // one once its rows are made; `shown` tells when the rows and counts are current.
    void show(const QList<Notice>& feed, int tab, const QSet<QString>& dots);
    // Whether the rows are still being made for the last feed shown.
    bool busy() const { return m_applied != m_want; }

    int activeCount() const { return m_active; }
    int readCount() const { return m_read; }
    // Whether the feed last shown had no notice at all.
    bool feedEmpty() const { return m_active + m_read == 0; }

    // "5 минут назад"; empty when the notice's time does not parse.
    QString dateText(const NoticeRow& row) const;
    // The card's button: "Прочитано" in the active tab, "Вернуть" in the read tab.
    static QString moveText(const NoticeRow& row);
    static QString linkText();
    // What a reader lists for the row: each action named with the notice it is for.
    static QString moveAction(const NoticeRow& row);
    static QString linkAction(const NoticeRow& row);
    // The link behind "Подробнее", when it is one the client opens.
    static std::optional<QUrl> link(const NoticeRow& row);

    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    // The rows and the counts now follow the last feed shown.
    void shown();

private:
    // A feed as rows, with the steps from the rows shown when it was made.
    struct Shaped
    {
        QList<NoticeRow> rows;
        QuibKeyedPlan plan;
        bool same = false;
        int active = 0, total = 0;
    };
    static Shaped shape(QList<Notice> feed, int tab, QSet<QString> dots, QList<NoticeRow> shown);
    void take(Shaped shaped, quint64 want, bool planValid);
    QCoro::Task<> showAside();

    bool m_english;
    std::function<QDateTime()> m_now;
    QDateTime m_shownAt;
    int m_active = 0, m_read = 0;
    // Counts the feeds given to show() and the one whose rows are shown.
    quint64 m_want = 0, m_applied = 0;
    // The long feed waiting to be made into rows.
    QList<Notice> m_feed;
    int m_tab = 0;
    QSet<QString> m_dots;
    bool m_running = false, m_again = false;
};
