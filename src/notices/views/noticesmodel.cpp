/*
 * Turns the feed into the rows of one tab and answers a view's questions about them: title,
 * accessible text, key and actions. show filters and counts the feed, then replaces the rows only
 * if they differ. Relative dates are measured from one stored moment, m_shownAt, so the rows agree
 * with each other until retime moves it.
 */
#include "noticesmodel.h"

#include "core/l10n.h"
#include "design/kit/quiblist.h"
#include "noticedate.h"
#include "platform/sharedhelpers.h"

NoticesModel::NoticesModel(bool english, QObject* parent)
    : QuibKeyedRows<NoticeRow>(parent), m_english(english),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

void NoticesModel::show(const QList<Notice>& feed, int tab, const QSet<QString>& dots)
{
    const bool readTab = tab == 1;
    QList<NoticeRow> next;
    next.reserve(feed.size());
    int active = 0;
    for (const Notice& n : feed) {
        const bool read = n.isRead();
        active += read ? 0 : 1;
        if (read != readTab)
            continue;
        NoticeRow row;
        row.id = n.id;
        row.title = n.title;
        row.text = n.text;
        row.at = n.at;
        row.url = n.url;
        row.readTab = readTab;
        // The warning and the dot belong to the active tab: a read row gets neither, even when its
        // id is in dots.
        row.warn = !readTab && n.isImportant();
        row.dot = !readTab && dots.contains(n.id);
        next.append(std::move(row));
    }
    // Both counts cover the whole feed whichever tab is shown: with 5 notices, 2 of them read,
    // m_active is 3 and m_read is 2.
    m_active = active;
    m_read = int(feed.size()) - active;

    // Only the first show sets the moment; later ones leave it to retime, which also tells the
    // view.
    if (!m_shownAt.isValid())
        m_shownAt = m_now();
    // A change no card shows (notices becoming seen) leaves the rows as they are.
    if (next != rows())
        applyRows(std::move(next));
}

void NoticesModel::retime()
{
    const QDateTime before = m_shownAt;
    m_shownAt = m_now();
    // Before the first show there is nothing to update, and within the same second no date is
    // taken to have changed.
    if (!before.isValid() || before.secsTo(m_shownAt) == 0)
        return;
    // Every date may read differently now, and with it the room a title has. Told in
    // runs short enough that a view measures again only the rows it had measured, and
    // keeps the others' places.
    static constexpr int run = 200;
    // With 450 rows the runs are 0 to 199, 200 to 399 and 400 to 449; with none the loop emits
    // nothing.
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
    // The title is part of the name, so the same action on two rows can be told apart.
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
    case QuibList::keyRole:
        return r.id;
    case QuibList::actionsRole: {
        QStringList actions{moveAction(r)};
        // The move action is always first; the link action follows only when the row has a link
        // that can be opened.
        if (link(r))
            actions << linkAction(r);
        return actions;
    }
    default:
        return {};
    }
}
