/*
 * Reads the split-tunnel state and the policy rules, saves edits, and feeds two row models: the
 * user's own entries and the service's. An edit is shown at once: save() replaces the state,
 * update() passes it to the models, and write() sends it and later either takes over the reply or
 * puts the previous state back. Overlapping work is told apart in two ways, a token object for
 * reads and a rising number for writes. Replies can arrive after this object is gone, so each wait
 * is followed by a check.
 */
#include "splittunnel.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/currenterror.h"
#include "core/detach.h"
#include "core/trafficrecords.h"
#include "design/kit/quiblistfeed.h"
#include "splitmodel.h"

#include <QPointer>

namespace {
// Reads a reply's body as T, off the GUI thread when it is large.
template <typename T> QCoro::Task<Attempt<T>> splitDecode(QByteArray body)
{
    // Carries either the value or the exception back from the worker as plain data.
    struct Out
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<Out()> work = [body] {
        Out out;
        try {
            out.value = decodeJson<T>(body);
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    };
    Out out = co_await QuibListFeed::run<Out>(body.size(), std::move(work));
    Attempt<T> read;
    if (out.error) {
        // Rethrown only so that describeCurrentError() has a current exception to describe; it is
        // caught on the spot and goes no further.
        try {
            std::rethrow_exception(out.error);
        } catch (...) {
            read.failure = describeCurrentError();
        }
    } else {
        read.value = std::move(out.value);
    }
    co_return read;
}
} // namespace

SplitTunnel::SplitTunnel(Core& core, QObject* parent)
    : QObject(parent), m_core(core), m_own(new SplitEntriesModel(false, this)),
      m_service(new SplitEntriesModel(true, this))
{
}

QCoro::Task<> SplitTunnel::read()
{
    QPointer<SplitTunnel> self(this);
    // Leaving and coming back starts a new read; the old one's answers are dropped.
    delete std::exchange(m_reading, new QObject(this));
    // Deleting the previous token cleared the QPointer an earlier read holds, so that read returns
    // at its next check.
    QPointer<QObject> token(m_reading);
    const auto reply = co_await attempt<QuibListFeed::Body>(m_core, Endpoints::split);
    if (!self || !token)
        co_return;
    // Starts out with the request's own failure, so a request that failed and a reply that could
    // not be decoded both reach m_error below.
    Attempt<std::optional<SplitState>> state{std::nullopt, reply.failure};
    if (reply.value)
        state = co_await splitDecode<std::optional<SplitState>>(reply.value->bytes);
    if (!self || !token)
        co_return;
    // The outer optional says whether the reply was read, the inner one whether it held a state. A
    // reply without a state is therefore no error and leaves m_split empty.
    if (state.value)
        m_split = std::move(*state.value);
    else
        m_error = state.failure;
    // The lists are shown before the rules are asked for, so a slow second request does not hold
    // them back.
    update();
    // The rules only add notes: a failed read means none.
    auto policy = co_await attempt<std::optional<PolicyRules>>(m_core, Endpoints::splitPolicy);
    if (!self || !token)
        co_return;
    m_policy = std::move(policy.value).value_or(std::nullopt);
    update();
}

// The state being replaced travels with the write, so a failure can restore it.
void SplitTunnel::save(SplitState state)
{
    std::optional<SplitState> previous = m_split;
    m_split = state;
    // With two quick saves numbered 1 and 2, the reply to 1 finds m_seq at 2 and is not shown.
    const qint64 seq = ++m_seq;
    update();
    detach(write(std::move(state), std::move(previous), seq));
}

QCoro::Task<> SplitTunnel::write(SplitState state, std::optional<SplitState> previous, qint64 seq)
{
    QPointer<SplitTunnel> self(this);
    const auto reply = co_await attempt<QuibListFeed::Body>(m_core, Endpoints::splitWrite, std::move(state));
    if (!self)
        co_return;
    Attempt<SplitState> written{std::nullopt, reply.failure};
    // Only the latest write's reply is read.
    if (reply.value && seq == m_seq)
        written = co_await splitDecode<SplitState>(reply.value->bytes);
    if (!self)
        co_return;
    // Counted before the sequence check, so outdated writes are included.
    ++m_writesEnded;
    // Only the latest write decides what is shown. A long state let go of here is freed
    // on the list worker.
    if (seq != m_seq) {
        QuibListFeed::release(std::move(previous));
        co_return;
    }
    // A failed request and an unreadable reply both undo the edit. On success the state comes from
    // the reply, not from what was sent, so the lists follow the service's answer.
    if (written.failure) {
        QuibListFeed::release(std::exchange(m_split, std::move(previous)));
        m_error = std::move(written.failure);
    } else {
        QuibListFeed::release(
            std::make_pair(std::exchange(m_split, std::move(written.value)), std::move(previous)));
        m_error.reset();
    }
    update();
}

// Returns the entry in the form it was added, so " Example.COM " is looked up as "example.com".
// None means nothing was saved. Adding an entry that is already listed still starts a write.
std::optional<SplitTunnel::Entry> SplitTunnel::add(SplitState state, const QString& typed)
{
    const QString text = trimSpacesAndTabs(typed).toLower();
    if (text.isEmpty())
        return std::nullopt;
    Entry added;
    if (SplitEntries::isAddress(text)) {
        QStringList list = state.cidrs.value_or(QStringList{});
        list.append(text);
        state.cidrs = SplitEntries::sortedUnique(std::move(list));
        added = {text, true};
    } else {
        const QString site = SplitEntries::domain(text);
        if (site.isEmpty())
            return std::nullopt;
        QStringList list = state.domains.value_or(QStringList{});
        list.append(site);
        state.domains = SplitEntries::sortedUnique(std::move(list));
        added = {site, false};
    }
    save(std::move(state));
    return added;
}

// Matches the whole text exactly, so value must be spelled as it is stored. A list that was absent
// becomes an empty one, and the state is saved even if nothing matched.
void SplitTunnel::remove(SplitState state, const QString& value, bool cidr)
{
    std::optional<QStringList>& list = cidr ? state.cidrs : state.domains;
    QStringList kept = list.value_or(QStringList{});
    kept.removeAll(value);
    list = std::move(kept);
    save(std::move(state));
}

void SplitTunnel::removeRow(int row)
{
    if (!m_split || row < 0 || row >= m_own->rowCount())
        return;
    // A copy, so it stays valid while the save replaces the rows. The entry is removed by text and
    // kind, not by position, because the rows of a long list may lag behind m_split.
    const SplitEntryRow entry = m_own->row(row);
    remove(*m_split, entry.text, entry.cidr);
}

void SplitTunnel::update()
{
    // Before the state arrives the screen shows no lists.
    if (m_split) {
        m_own->set(m_split->domains.value_or(QStringList{}), m_split->cidrs.value_or(QStringList{}));
        // Without rules the service's list is emptied, so entries from an earlier read do not
        // linger.
        if (m_policy)
            m_service->set(m_policy->domains.value_or(QStringList{}),
                           m_policy->cidrs.value_or(QStringList{}));
        else
            m_service->set({}, {});
    }
    // Sent even when there is no state yet, so that a failed first read can be shown.
    Q_EMIT changed();
}
