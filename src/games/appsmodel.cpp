/*
 * Turns a reply's bytes into an index of apps, groups those the search lets through, and brings
 * one row model per group to its new rows. load() and write() hand bodies to take(), which runs
 * read() on values copied from the model and applies the result unless a later reply was applied
 * first. A search takes a shorter way: setQuery() and regroup() filter the index already held.
 * Both ways end in showing(), whose version number tells take() that steps prepared meanwhile are
 * out of date. Coroutines that touch the model after a co_await first check that it still exists.
 */
#include "appsmodel.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/currenterror.h"
#include "core/detach.h"
#include "core/trafficrecords.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "http/endpoints.h"

#include <QPointer>

#include <algorithm>
#include <exception>

#include <malloc.h>

// What read() brings back, as plain values that can cross threads. With `same`, `none` or `error`
// set, only the digest is filled besides.
struct AppsModel::Read
{
    std::exception_ptr error;
    bool none = false;
    bool same = false; // the reply is the one shown: nothing was read
    ReplyDigest digest;
    bool active = false;
    AppsIndex index;
    QStringList chosen;  // sorted, each id once
    int chosenCount = 0; // apps switched on
    QString query;       // the search the grouping was made for
    AppsGrouping grouping;
    QHash<QString, AppsGroupSteps> steps; // of the groups whose rows change
};

AppsIndex AppsIndex::of(QList<DesktopApp> apps, const AppsIndex& before)
{
    AppsIndex out;
    QHash<QString, qsizetype> old;
    old.reserve(before.keys.size());
    for (qsizetype i = 0; i < before.keys.size(); ++i)
        old.insert(before.keys.at(i), i);
    QHash<QString, int> seen;
    QHash<QString, int> groupAt;
    const qsizetype n = apps.size();
    out.keys.reserve(n);
    out.names.reserve(n);
    out.ids.reserve(n);
    out.group.reserve(n);
    for (DesktopApp& a : apps) {
        // Row keys must differ even when ids repeat: ids a, b, a give the keys a, b and a + U+001F
        // + "1". The first app of an id keeps the plain id as its key.
        const int repeat = seen[a.id]++;
        QString key = repeat ? a.id + u'\x1f' + QString::number(repeat) : a.id;
        const qsizetype was = old.value(key, -1);
        // The whole app must be equal, not just its key, because the lower-case name and id are
        // taken over without being worked out again.
        if (was >= 0 && before.apps.at(was) == a) {
            a = before.apps.at(was);
            out.keys.append(before.keys.at(was));
            out.names.append(before.names.at(was));
            out.ids.append(before.ids.at(was));
        } else {
            out.keys.append(std::move(key));
            out.names.append(a.name.toLower());
            out.ids.append(a.id.toLower());
        }
        // The group is looked up once per distinct kind. Several kinds may lead to the same index,
        // since groupOf() folds some of them into "other".
        auto at = groupAt.constFind(a.kind);
        if (at == groupAt.constEnd()) {
            const QString group = AppsModel::groupOf(a.kind);
            int index = int(out.groups.indexOf(group));
            if (index < 0) {
                index = int(out.groups.size());
                out.groups.append(group);
            }
            at = groupAt.insert(a.kind, index);
        }
        out.group.append(*at);
    }
    out.apps = std::move(apps);
    return out;
}

AppsGrouping AppsGrouping::of(const AppsIndex& index, const QString& query, bool withRows)
{
    const QString q = trimSpacesAndTabs(query).toLower();
    // Filled by walking the index upwards, so each list is ascending, which repick() relies on.
    QList<QList<int>> picks(index.groups.size());
    AppsGrouping out;
    for (qsizetype i = 0; i < index.apps.size(); ++i) {
        // An app passes when its name or its id contains the query; a query of only spaces and
        // tabs lets every app through.
        if (!q.isEmpty() && !index.names.at(i).contains(q) && !index.ids.at(i).contains(q))
            continue;
        ++out.shown;
        picks[index.group.at(i)].append(int(i));
    }
    for (qsizetype g = 0; g < picks.size(); ++g) {
        if (picks.at(g).isEmpty())
            continue;
        const QString& kind = index.groups.at(g);
        out.kinds.append(kind);
        if (withRows) {
            QList<AppRow> rows;
            rows.reserve(picks.at(g).size());
            for (int i : picks.at(g))
                rows.append(AppRow{index.keys.at(i), index.apps.at(i)});
            out.rows.insert(kind, std::move(rows));
        }
        // Moved only after the rows above have been built from it.
        out.picks.insert(kind, std::move(picks[g]));
    }
    // By title in code-point order, the trading group last.
    static const QString trading = QStringLiteral("trading");
    // When just one side is "trading", the answer is whether that side is b, which puts it last.
    // Groups with equal titles keep the order they were met in.
    std::stable_sort(out.kinds.begin(), out.kinds.end(), [](const QString& a, const QString& b) {
        const bool at = a == trading, bt = b == trading;
        if (at != bt)
            return bt;
        return AppsRules::kindTitle(a) < AppsRules::kindTitle(b);
    });
    return out;
}

QHash<QString, AppsGroupSteps> AppsGroupSteps::of(const QHash<QString, Shown>& shown, AppsGrouping& grouping)
{
    // Groups on screen are included too: one that the new reply no longer has gets an empty
    // `next`, and so steps that take its rows away.
    QSet<QString> kinds(grouping.kinds.cbegin(), grouping.kinds.cend());
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
        kinds.insert(it.key());
    QHash<QString, AppsGroupSteps> out;
    for (const QString& kind : std::as_const(kinds)) {
        const Shown before = shown.value(kind);
        AppsGroupSteps s;
        s.next = grouping.rows.take(kind);
        s.plan = AppsGroupModel::plan(before.rows, s.next);
        // Lets apply() notice that the group's rows have changed since these steps were made.
        s.madeAt = before.generation;
        if (!s.plan.none())
            out.insert(kind, std::move(s));
    }
    return out;
}

AppsGroupModel::AppsGroupModel(QString kind, QObject* parent)
    : QuibKeyedRows<AppRow>(parent), m_kind(std::move(kind))
{
}

int AppsGroupModel::repick(const AppsIndex& index, const QList<int>& was, const QList<int>& picks)
{
    // Past this many runs of rows that leave or come, one reset costs the view less.
    static constexpr qsizetype mostRuns = 16;
    // Joins neighbouring rows into one run: rows 4, 5, 6 become {4, 6}, and row 8 then opens
    // another.
    const auto extend = [](QList<std::pair<int, int>>& runs, int row) {
        if (!runs.isEmpty() && runs.last().second == row - 1)
            runs.last().second = row;
        else
            runs.append({row, row});
    };
    QuibKeyedPlan plan;
    // Only the rows that come are read from `next`; the others stay empty.
    QList<AppRow> next(picks.size());
    // Walks both ascending lists together. With `was` 0, 2, 5 and `picks` 0, 3, 5: place 0 stays,
    // 2 is smaller than 3 so old row 1 leaves, 3 is smaller than 5 so new row 1 comes, and 5
    // stays. Removed runs count in the old rows, inserted runs in the new ones.
    qsizetype a = 0, b = 0;
    while (!plan.reset && (a < was.size() || b < picks.size())) {
        if (b == picks.size() || (a < was.size() && was.at(a) < picks.at(b))) {
            extend(plan.removed, int(a++));
        } else if (a == was.size() || picks.at(b) < was.at(a)) {
            next[b] = AppRow{index.keys.at(picks.at(b)), index.apps.at(picks.at(b))};
            extend(plan.inserted, int(b++));
        } else {
            ++a, ++b;
        }
        // Filling an empty group or emptying a full one is also done as a reset, found at the
        // first step.
        plan.reset =
            plan.removed.size() + plan.inserted.size() > mostRuns || was.isEmpty() || picks.isEmpty();
    }
    // The runs gathered so far are dropped, and `next` is filled completely, since a reset has no
    // rows that stay.
    if (plan.reset) {
        plan = QuibKeyedPlan{};
        plan.reset = true;
        for (qsizetype row = 0; row < picks.size(); ++row)
            next[row] = AppRow{index.keys.at(picks.at(row)), index.apps.at(picks.at(row))};
    }
    // Removals are applied from the end.
    std::reverse(plan.removed.begin(), plan.removed.end());
    return applyPlan(std::move(next), plan);
}

QString AppsGroupModel::spoken(const DesktopApp& app)
{
    QStringList parts{app.name};
    const QString detail = AppsRules::detail(app);
    if (!detail.isEmpty())
        parts.append(detail);
    // On or off is the row's checked state, not part of its name.
    return parts.join(QStringLiteral(", "));
}

QVariant AppsGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.app.name;
    case Qt::AccessibleTextRole:
        return spoken(r.app);
    case Qt::CheckStateRole:
        return r.app.direct ? Qt::Checked : Qt::Unchecked;
    case QuibList::keyRole:
        return r.id;
    default:
        return {};
    }
}

AppsModel::AppsModel(Core& core, IconCache& icons, QObject* parent)
    : QObject(parent), m_core(core), m_icons(icons)
{
}

AppsModel::~AppsModel() = default;

QString AppsModel::groupOf(const QString& kind)
{
    static const QString other = QStringLiteral("other");
    // Compares titles rather than keeping a list of known kinds, so a kind that reads the same as
    // "other" joins it.
    return AppsRules::kindTitle(kind) == AppsRules::kindTitle(other) ? other : kind;
}

std::optional<IconRef> AppsModel::iconOf(const DesktopApp& app)
{
    if (!app.icon)
        return std::nullopt;
    return IconCache::appIcon(app.id);
}

void AppsModel::dropLoad()
{
    // Deleting the token clears the QPointer that load() holds, so that load ends at its next
    // check. The request itself is not cancelled here.
    delete std::exchange(m_loading, nullptr);
}

QCoro::Task<> AppsModel::load()
{
    QPointer<AppsModel> self(this);
    // Replacing the token ends an earlier load the same way as dropLoad().
    delete std::exchange(m_loading, new QObject(this));
    QPointer<QObject> token(m_loading);
    const auto first = co_await attempt<QuibListFeed::Body>(m_core, Endpoints::apps);
    if (!self || !token)
        co_return;
    if (first.value) {
        const Taken taken = co_await take(first.value->bytes, false);
        if (!self || !token)
            co_return;
        if (taken.outcome == Outcome::failed)
            m_error = taken.failure;
    } else {
        m_error = first.failure;
    }
    // Said before the rescan, so the first list or its error shows while the service is still
    // scanning.
    Q_EMIT changed();
    const auto fresh = co_await attempt<QuibListFeed::Body>(m_core, Endpoints::appsRescan, Core::NoBody{},
                                                            QStringLiteral("refresh=1"));
    if (!self || !token || !fresh.value)
        co_return;
    const Taken taken = co_await take(fresh.value->bytes, true);
    // Only a reply that was applied, or found to be the one already shown, clears the error. A
    // null, unreadable or late one ends the load without a word.
    if (!self || !token || taken.outcome != Outcome::applied)
        co_return;
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<> AppsModel::set(QString id, bool on)
{
    // The set is kept sorted, so a flip is one search in it rather than a new set.
    QStringList ids = m_pending.value_or(m_chosenIds);
    // The search gives the id's own place or the place to insert it: in a, c the id b lands before
    // c. Asking for the state the id already has leaves the set alone, but it is still posted.
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    const bool there = at != ids.end() && *at == id;
    if (on && !there)
        ids.insert(at, id);
    else if (!on && there)
        ids.erase(at);
    // With a chosen, switching on b posts a, b; switching on c before the reply comes posts a, b,
    // c.
    m_pending = ids;
    ++m_writesOut;
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    DirectApps body{std::move(ids)};
    co_await write(std::move(body));
}

QCoro::Task<> AppsModel::write(DirectApps body)
{
    QPointer<AppsModel> self(this);
    const auto reply = co_await attempt<QuibListFeed::Body>(m_core, Endpoints::appsWrite, std::move(body));
    if (!self)
        co_return;
    std::optional<QString> failure = reply.failure;
    if (reply.value) {
        const Taken taken = co_await take(reply.value->bytes, false);
        if (!self)
            co_return;
        // A stale outcome is no failure: a later reply is already applied.
        if (taken.outcome == Outcome::failed)
            failure = taken.failure;
    }
    ++m_writesEnded;
    // Once no write is out, the next flip starts from the list on screen again.
    if (--m_writesOut == 0)
        m_pending.reset();
    // Also clears an earlier error when this write went through.
    m_error = failure;
    Q_EMIT changed();
}

std::optional<QImage> AppsModel::icon(const DesktopApp& app)
{
    const std::optional<IconRef> ref = iconOf(app);
    if (!ref)
        return std::nullopt;
    if (std::optional<QImage> known = m_icons.known(*ref))
        return known;
    // Repeated calls for the same icon, as from repaints, start one fetch while it is out.
    if (!m_icons.isMissing(*ref) && !m_asked.contains(ref->path())) {
        m_asked.insert(ref->path());
        detach(fetchIcon(*ref));
    }
    return std::nullopt;
}

QCoro::Task<> AppsModel::fetchIcon(IconRef icon)
{
    QPointer<AppsModel> self(this);
    // The result is not used here: after iconArrived, icon() finds the image through the cache.
    co_await m_icons.image(icon);
    if (!self)
        co_return;
    m_asked.remove(icon.path());
    Q_EMIT iconArrived();
}

AppsModel::Read AppsModel::read(const QByteArray& body, bool nullable, const std::optional<ReplyDigest>& last,
                                const AppsIndex& before, const QHash<QString, AppsGroupSteps::Shown>& shown,
                                const QString& query)
{
    Read out;
    // Compared before any parsing, so a repeated reply costs only its digest.
    out.digest = replyDigest(body);
    if (last && *last == out.digest) {
        out.same = true;
        return out;
    }
    DesktopAppsBody reply;
    try {
        if (nullable) {
            auto maybe = decodeJson<std::optional<DesktopAppsBody>>(body);
            if (!maybe) {
                out.none = true;
                return out;
            }
            reply = std::move(*maybe);
        } else {
            reply = decodeJson<DesktopAppsBody>(body);
        }
    } catch (...) {
        // Carried as a value, because take() must rethrow it on its own side to put it into words.
        out.error = std::current_exception();
        return out;
    }
    out.active = reply.active;
    out.index = AppsIndex::of(std::move(reply.apps), before);
    out.chosen = AppsRules::chosenIds(out.index.apps);
    // Counted before repeats are removed: an id listed twice counts twice here and stands once in
    // `chosen`.
    out.chosenCount = int(out.chosen.size());
    out.chosen.sort();
    out.chosen.erase(std::unique(out.chosen.begin(), out.chosen.end()), out.chosen.end());
    out.query = query;
    out.grouping = AppsGrouping::of(out.index, query);
    // Moves the rows out of the grouping, which keeps its kinds, picks and count for showing().
    out.steps = AppsGroupSteps::of(shown, out.grouping);
    return out;
}

QCoro::Task<AppsModel::Taken> AppsModel::take(QByteArray body, bool nullable)
{
    // Drawn when the reply arrives, not when it has been read. If tickets 4 and 5 are out and 5
    // finishes first, m_applied becomes 5 and the list of 4 is dropped as stale.
    const qint64 ticket = ++m_tickets;
    QPointer<AppsModel> self(this);
    for (;;) {
        // The worker gets values: the list shown now and each group's rows, shared.
        QHash<QString, AppsGroupSteps::Shown> shown;
        for (const AppsGroupModel* group : std::as_const(m_groups))
            shown.insert(group->kind(), {group->rows(), group->generation()});
        // Without a loaded list there is nothing to be the same as, so the body is read in full.
        const std::optional<ReplyDigest> last = m_loaded ? m_digest : std::nullopt;
        const qint64 version = m_shownVersion;
        // What the work was given dies with it, on the worker: the reply and the lists
        // before are let go of there.
        // Built before the co_await: g++ 12 destroys a temporary inside one twice.
        std::function<Read()> work = [body, nullable, last, before = m_index, shown = std::move(shown),
                                      query = m_query]() mutable {
            // Moved into locals so that they are freed when the work returns, however long the
            // function object itself lives on.
            const QByteArray bytes = std::exchange(body, {});
            const AppsIndex was = std::exchange(before, {});
            const QHash<QString, AppsGroupSteps::Shown> rows = std::exchange(shown, {});
            Read out = read(bytes, nullable, last, was, rows, query);
            // The reply's parse is gone: give its pages back rather than keep them for the next.
            if (!out.same && bytes.size() >= QuibListFeed::asideFrom)
                malloc_trim(0);
            return out;
        };
        // The work got a copy of `body`, so the size can still be read here and another round of
        // the loop has the bytes.
        Read got = co_await QuibListFeed::run<Read>(body.size(), std::move(work));
        if (!self)
            co_return Taken{Outcome::stale, {}};
        // An unreadable or null body returns without raising m_applied, so it does not make an
        // earlier reply still being read stale.
        if (got.error) {
            try {
                std::rethrow_exception(got.error);
            } catch (...) {
                co_return Taken{Outcome::failed, describeCurrentError()};
            }
        }
        if (got.none)
            co_return Taken{Outcome::none, {}};
        // Replies count in the order they came; one read faster must not be undone.
        if (ticket < m_applied)
            co_return Taken{Outcome::stale, {}};
        // `same` only holds against the digest the work was given. If it was given A and another
        // reply has put B on screen meanwhile, this body A must be read after all to bring A back.
        if (got.same) {
            // Told apart from a list that another reply has replaced meanwhile: read it after all.
            if (m_digest != last)
                continue;
            // Raised although nothing changes, so that an older reply still being read cannot
            // replace the list this one confirmed.
            m_applied = ticket;
            co_return Taken{};
        }
        // There is no co_await from here to show(), so no other coroutine or search runs between
        // the new index and the picks that belong to it.
        m_applied = ticket;
        m_digest = got.digest;
        // The list before is freed on the worker; the new one shares its unchanged texts.
        QuibListFeed::release(std::exchange(m_index, std::move(got.index)));
        m_active = got.active;
        m_loaded = true;
        m_chosenIds = std::move(got.chosen);
        m_chosen = got.chosenCount;
        // The prepared grouping fits only if neither the search text nor the shown rows have
        // changed since the work was given them.
        if (got.query == m_query && version == m_shownVersion) {
            show(std::move(got.grouping), std::move(got.steps));
        } else {
            // The groups were read for the rows as they were; a keystroke since then groups
            // the new list again, compared by key here.
            AppsGrouping grouping = AppsGrouping::of(m_index, m_query);
            QHash<QString, AppsGroupSteps::Shown> now;
            for (const AppsGroupModel* group : std::as_const(m_groups))
                now.insert(group->kind(), {group->rows(), group->generation()});
            QHash<QString, AppsGroupSteps> steps = AppsGroupSteps::of(now, grouping);
            show(std::move(grouping), std::move(steps));
        }
        co_return Taken{};
    }
}

void AppsModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // The text is kept as typed, but going from "Chat" to "chat " finds the same apps, so no rows
    // are touched and changed() is not sent.
    const bool same = trimSpacesAndTabs(query).toLower() == trimSpacesAndTabs(m_query).toLower();
    m_query = query;
    if (!same)
        regroup();
}

AppsGroupModel* AppsModel::groupFor(const QString& kind)
{
    // A reference into the hash, so the assignment below stores the new model. A group that loses
    // all its rows keeps its model, and pointers given out by group() stay good for as long as the
    // AppsModel lives.
    AppsGroupModel*& group = m_groups[kind];
    if (!group)
        group = new AppsGroupModel(kind, this);
    return group;
}

void AppsModel::regroup()
{
    // The list read stays: the rows follow from the apps' places, without copies.
    AppsGrouping grouping = AppsGrouping::of(m_index, m_query, false);
    for (const QString& kind : std::as_const(grouping.kinds))
        groupFor(kind);
    // Goes over all models, not just the groups found: one without a match gets empty picks and so
    // loses its rows.
    for (AppsGroupModel* group : std::as_const(m_groups)) {
        const QString& kind = group->kind();
        const QList<int> picks = grouping.picks.value(kind);
        const QList<int> was = m_picks.value(kind);
        if (picks != was)
            m_rowUpdates += group->repick(m_index, was, picks);
    }
    showing(std::move(grouping));
}

void AppsModel::show(AppsGrouping grouping, QHash<QString, AppsGroupSteps> steps)
{
    // Groups without steps are left untouched; a kind seen for the first time gets its model here.
    for (auto it = steps.begin(); it != steps.end(); ++it)
        m_rowUpdates += groupFor(it.key())->apply(std::move(it->next), it->plan, it->madeAt);
    showing(std::move(grouping));
}

void AppsModel::showing(AppsGrouping grouping)
{
    // Runs after the models have their new rows, so a listener to changed() finds rows, kinds and
    // count in agreement. The picks kept here are what the next regroup() compares with, and they
    // are places in the current m_index.
    m_shownCount = grouping.shown;
    m_picks = std::move(grouping.picks);
    m_kinds = std::move(grouping.kinds);
    ++m_shownVersion;
    Q_EMIT changed();
}
