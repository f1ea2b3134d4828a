#pragma once
// The apps of the bypass screen without widgets: the reads and writes of the service, a
// reply compared with the last one and read (off the GUI thread when large), the search
// filtering the apps already read, and each group's rows applied as changes, so a flip
// repaints one row and a keystroke builds no widget.

#include "core/appsrecords.h"
#include "core/replydigest.h"
#include "design/kit/quibkeyedrows.h"
#include "iconcache.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QSet>

#include <optional>

class Core;

struct AppRow
{
    QString id; // the app's id, told apart from an earlier app of the same id
    DesktopApp app;
    QString key() const { return id; }
    bool operator==(const AppRow&) const = default;
};

struct AppsIndex;

// One group's rows, in the order of the list.
class AppsGroupModel final : public QuibKeyedRows<AppRow>
{
    Q_OBJECT
public:
    AppsGroupModel(QString kind, QObject* parent = nullptr);
    const QString& kind() const { return m_kind; }
    // What a reader hears for a row: the name, the second line and the switch's position.
    static QString spoken(const DesktopApp& app);
    int set(QList<AppRow> rows) { return applyRows(std::move(rows)); }
    // Steps worked out away from the model against the rows of `madeAt`; steps made
    // against rows that have changed since are worked out again here.
    int apply(QList<AppRow> next, const QuibKeyedPlan& steps, quint64 madeAt)
    {
        return madeAt == generation() ? applyPlan(std::move(next), steps) : applyRows(std::move(next));
    }
    // A search over the same list: the rows become the apps at `picks` of `index`, where
    // they were those at `was`. Both ascending, so rows only leave and come: their steps
    // follow from the two lists of places, without comparing rows.
    int repick(const AppsIndex& index, const QList<int>& was, const QList<int>& picks);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString m_kind;
};

// A list once read: per app its row key, its name and id in lower case and its group,
// worked out once per reply so that a keystroke only filters.
struct AppsIndex
{
    QList<DesktopApp> apps;
    QStringList keys, names, ids;
    QStringList groups; // the groups met, in order
    QList<int> group;   // per app, its group among them

    // Apps equal to one of `before` under the same key share its texts, so a list read
    // again costs no second copy of what did not change.
    static AppsIndex of(QList<DesktopApp> apps, const AppsIndex& before);
};

// The apps a search lets through, by group.
struct AppsGrouping
{
    QStringList kinds;                  // the groups with rows, in screen order
    QHash<QString, QList<int>> picks;   // per group, its apps' places in the index, ascending
    QHash<QString, QList<AppRow>> rows; // per group, its rows, when asked for
    int shown = 0;

    static AppsGrouping of(const AppsIndex& index, const QString& query, bool withRows = true);
};

// A group's rows as shown, and the steps that bring it to a new reply's rows.
struct AppsGroupSteps
{
    struct Shown
    {
        QList<AppRow> rows;
        quint64 generation = 0;
    };
    QList<AppRow> next;
    QuibKeyedPlan plan;
    quint64 madeAt = 0;

    // The steps of each group whose rows differ from those shown; the grouping's rows
    // move into them, and those of the groups that stay are let go of. Pure: safe on the
    // worker, where a long list's comparison belongs.
    static QHash<QString, AppsGroupSteps> of(const QHash<QString, Shown>& shown, AppsGrouping& grouping);
};

class AppsModel final : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        applied,
        none,   // the service answered null
        failed, // the reply did not read; its text is in Taken::failure
        stale,  // a reply that came later was applied first
    };
    struct Taken
    {
        Outcome outcome = Outcome::applied;
        QString failure;
    };

    AppsModel(Core& core, IconCache& icons, QObject* parent = nullptr);
    ~AppsModel() override;

    // Unknown kinds share the one group "other": they would all read "Прочее".
    static QString groupOf(const QString& kind);
    // An app's icon at the service, none when it has no icon.
    static std::optional<IconRef> iconOf(const DesktopApp& app);

    // The list, then a fresh scan, quietly: its failure leaves what is shown. A load
    // started anew, or dropped, takes no answer of the one before.
    QCoro::Task<> load();
    void dropLoad();
    // Posts the chosen set with `id` added or removed. A flip made while an earlier write
    // is still out starts from that write's set, so no flip is lost.
    QCoro::Task<> set(QString id, bool on);
    const std::optional<QString>& error() const { return m_error; }
    // Writes whose reply or failure has been taken.
    int writesEnded() const { return m_writesEnded; }

    // The image of an app's icon when the cache has it; asks the cache once for one it
    // does not know yet, and says `iconArrived` when that ends.
    std::optional<QImage> icon(const DesktopApp& app);

    // One reply's body; `nullable`: a JSON null means none rather than a failure.
    QCoro::Task<Taken> take(QByteArray body, bool nullable);

    const QList<DesktopApp>& apps() const { return m_index.apps; }
    bool active() const { return m_active; }
    bool loaded() const { return m_loaded; }
    int chosen() const { return m_chosen; }
    // Sorted, each id once.
    const QStringList& chosenIds() const { return m_chosenIds; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // The apps the search lets through.
    int shownCount() const { return m_shownCount; }
    // The groups with rows, in screen order, and each group's rows.
    const QStringList& kinds() const { return m_kinds; }
    AppsGroupModel* group(const QString& kind) const { return m_groups.value(kind); }
    // Rows that took new content since the model was made.
    int rowUpdates() const { return m_rowUpdates; }

Q_SIGNALS:
    // Anything shown changed: the list, the search's result, the groups or the error.
    void changed();
    void iconArrived();

private:
    struct Read;
    QCoro::Task<> write(DirectApps body);
    QCoro::Task<> fetchIcon(IconRef icon);
    static Read read(const QByteArray& body, bool nullable, const std::optional<ReplyDigest>& last,
                     const AppsIndex& before, const QHash<QString, AppsGroupSteps::Shown>& shown,
                     const QString& query);
    void regroup();
    // Shows a reply's grouping: each group takes its steps, the others stay.
    void show(AppsGrouping grouping, QHash<QString, AppsGroupSteps> steps);
    // Takes the grouping's groups, count and places as the ones shown.
    void showing(AppsGrouping grouping);
    AppsGroupModel* groupFor(const QString& kind);

    Core& m_core;
    IconCache& m_icons;
    std::optional<QString> m_error;
    // The set the writes still out will leave the service with.
    std::optional<QStringList> m_pending; // sorted
    int m_writesOut = 0;
    int m_writesEnded = 0;
    QObject* m_loading = nullptr; // one per load; dropping it drops its answers
    QSet<QString> m_asked;        // icon paths being fetched

    AppsIndex m_index;
    bool m_active = false;
    bool m_loaded = false;
    int m_chosen = 0;
    QStringList m_chosenIds;
    std::optional<ReplyDigest> m_digest; // of the reply shown
    QString m_query;
    int m_shownCount = 0;
    QStringList m_kinds;
    QHash<QString, AppsGroupModel*> m_groups;
    QHash<QString, QList<int>> m_picks; // what each group shows, as places in m_index
    int m_rowUpdates = 0;
    qint64 m_tickets = 0, m_applied = 0;
    qint64 m_shownVersion = 0; // grows with every change of the groups' rows
};
