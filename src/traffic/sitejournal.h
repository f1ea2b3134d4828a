#pragma once
// The site journal without widgets: the journal of visited endpoints, polled every 2 s
// while the screen is shown, its rows grouped by site under the search, a tap on a row,
// the clear, and the texts a copy puts on the clipboard.

#include "core/trafficrecords.h"
#include "platform/scopedwait.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

class Core;
class JournalModel;
class PollLoop;

class SiteJournal final : public QObject
{
    Q_OBJECT
public:
    static inline const QString emptyText =
        QStringLiteral("Пока пусто: здесь появятся сайты, которые открываются через туннель");
    static inline const QString notFoundText = QStringLiteral("Ничего не нашлось");
    static constexpr std::chrono::milliseconds period{2000};

    explicit SiteJournal(Core& core, QObject* parent = nullptr);

    // The copied journal: one tab-separated line per visit, in the service's order.
    static QString text(const std::optional<QList<SiteVisit>>& visits);
    // The copied line of one visit.
    static QString line(const SiteVisit& visit);

    // Set before the first poll.
    void setSleeper(ScopedWait::Sleeper sleeper);
    // The screen came on screen, or went away.
    void start();
    void stop();
    bool polling() const;

    QCoro::Task<> load();
    QCoro::Task<> clear();
    // A tap on a row: a site row opens or closes its group; a visit row gives the line to copy.
    std::optional<QString> activate(int row);
    // The line a copy of the row puts on the clipboard: visit rows only.
    std::optional<QString> lineAt(int row) const;
    // The row of a site, or -1.
    int siteRow(const QString& site) const;

    JournalModel& model() const { return *m_model; }

    // What the screen shows around the rows; an empty text is hidden.
    struct Shown
    {
        bool failure = false;
        bool spinner = false;
        QString empty;
        bool rows = false;
        bool actions = false; // copy all and clear
    };
    Shown shown() const;

Q_SIGNALS:
    // The rows, the visits, the search or the failure flag changed.
    void changed();

private:
    Core& m_core;
    JournalModel* m_model;
    PollLoop* m_poll;
};
