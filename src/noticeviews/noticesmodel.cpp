#include "noticesmodel.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/kit/quiblist.h"
#include "noticedate.h"
#include "platform/sharedhelpers.h"

#include <QPointer>

NoticesModel::NoticesModel(bool english, QObject* parent)
    : QuibKeyedRows<NoticeRow>(parent), m_english(english),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

NoticesModel::Shaped NoticesModel::shape(QList<Notice> feed, int tab, QSet<QString> dots,
                                         QList<NoticeRow> shown)
{
    // Gone with this frame, so that the rows shown have one owner again when applied.
    const QList<NoticeRow> before = std::move(shown);
    const bool readTab = tab == 1;
    Shaped out;
    out.rows.reserve(feed.size());
    out.total = int(feed.size());
    for (const Notice& n : std::as_const(feed)) {
        const bool read = n.isRead();
        out.active += read ? 0 : 1;
        if (read != readTab)
            continue;
        NoticeRow row;
        row.id = n.id;
        row.title = displayableText(n.title);
        row.text = displayableText(n.text, LineBreaks::keep);
        row.at = n.at;
        row.url = n.url;
        row.readTab = readTab;
        row.warn = !readTab && n.isImportant();
        row.dot = !readTab && dots.contains(n.id);
        out.rows.append(std::move(row));
    }
    // A change no card shows (notices becoming seen) leaves the rows as they are.
    out.same = out.rows == before;
    if (!out.same)
        out.plan = plan(before, out.rows);
    return out;
}

void NoticesModel::show(const QList<Notice>& feed, int tab, const QSet<QString>& dots)
{
    const quint64 want = ++m_want;
    if (!m_shownAt.isValid())
        m_shownAt = m_now();
    if (feed.size() < asideFrom) {
        // The rows shown go in by value and are let go of before the steps are applied.
        take(shape(feed, tab, dots, rows()), want, true);
        return;
    }
    m_feed = feed;
    m_tab = tab;
    m_dots = dots;
    if (m_running) {
        m_again = true;
        return;
    }
    detach(showAside());
}

QCoro::Task<> NoticesModel::showAside()
{
    QPointer<NoticesModel> self(this);
    m_running = true;
    do {
        m_again = false;
        const quint64 want = m_want, generation = this->generation();
        // What the work reads goes with it and is let go of there: nothing here holds the
        // rows shown, so they can be changed in place, and a replaced feed dies aside.
        std::function<Shaped()> work = [feed = std::exchange(m_feed, {}), tab = m_tab,
                                        dots = std::exchange(m_dots, {}), shown = rows()]() mutable {
            return shape(std::exchange(feed, {}), tab, std::exchange(dots, {}), std::exchange(shown, {}));
        };
        Shaped shaped = co_await QuibListFeed::run<Shaped>(QuibListFeed::asideFrom, std::move(work));
        if (!self)
            co_return;
        // Rows for an older feed are dropped: a newer one follows, or was shown meanwhile.
        if (want == m_want)
            take(std::move(shaped), want, generation == this->generation());
        else
            QuibListFeed::release(std::move(shaped));
    } while (m_again);
    m_running = false;
}

void NoticesModel::take(Shaped shaped, quint64 want, bool planValid)
{
    m_active = shaped.active;
    m_read = shaped.total - shaped.active;
    m_applied = want;
    if (!planValid)
        applyRows(std::move(shaped.rows));
    else if (!shaped.same)
        applyPlan(std::move(shaped.rows), shaped.plan);
    else
        QuibListFeed::release(std::move(shaped.rows));
    Q_EMIT shown();
}

void NoticesModel::retime()
{
    const QDateTime before = m_shownAt;
    m_shownAt = m_now();
    if (!before.isValid() || before.secsTo(m_shownAt) == 0)
        return;
    // Every date may read differently now, and with it the room a title has. Told in
    // runs short enough that a view measures again only the rows it had measured, and
    // keeps the others' places.
    static constexpr int run = 200;
    for (int first = 0; first < rowCount(); first += run)
        Q_EMIT dataChanged(index(first), index(std::min(rowCount(), first + run) - 1));
}

QString NoticesModel::dateText(const NoticeRow& row) const
{
    const auto at = noticeTime(row.at);
    return at ? noticeRelativeDate(*at, m_shownAt.isValid() ? m_shownAt : m_now(), m_english) : QString();
}

QString NoticesModel::moveText(const NoticeRow& row)
{
    return row.readTab ? L(QStringLiteral("Вернуть")) : L(QStringLiteral("Прочитано"));
}

QString NoticesModel::linkText()
{
    return L(QStringLiteral("Подробнее"));
}

QString NoticesModel::moveAction(const NoticeRow& row)
{
    return moveText(row) + QStringLiteral(": ") + row.title;
}

QString NoticesModel::linkAction(const NoticeRow& row)
{
    return linkText() + QStringLiteral(": ") + row.title;
}

std::optional<QUrl> NoticesModel::link(const NoticeRow& row)
{
    return safeLink(row.url);
}

QVariant NoticesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NoticeRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.title;
    case Qt::AccessibleTextRole: {
        // The card's texts in the order they are drawn.
        QStringList parts{r.title};
        if (const QString date = dateText(r); !date.isEmpty())
            parts << date;
        if (!r.text.isEmpty())
            parts << r.text;
        return parts.join(QStringLiteral(", "));
    }
    case Qt::AccessibleDescriptionRole:
        // The unread dot, said: a reader cannot see it.
        return r.dot ? L(QStringLiteral("Новое")) : QString();
    case QuibList::keyRole:
        return r.id;
    case QuibList::actionsRole: {
        QStringList actions{moveAction(r)};
        if (link(r))
            actions << linkAction(r);
        return actions;
    }
    default:
        return {};
    }
}
