/*
 * Shows the model's notices as cards in two tabs and passes the user's actions back to the model.
 * The cards hold no state worth keeping: rebuild throws them away and makes new ones from the
 * model, m_tab and m_newAtOpen. It runs after a tab change, after the model's noticesChanged and
 * once within start. Clicks and shortcuts only start detached model calls, so their effect is seen
 * when the model reports a change. Showing the screen runs start, which loads the feed, collects
 * the dots and then marks the notices seen.
 */
#include "noticesview.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibbarbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "model/appmodel.h"
#include "noticecard.h"
#include "screen/screenparts.h"
#include "screen/scrollpage.h"
#include "segmentedpicker.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

NoticesView::NoticesView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    const TitledScreen screen = titledScreen(this, L(titleText));
    QVBoxLayout* outer = screen.outer;
    m_readAll = new QuibBarButton(L(QStringLiteral("Прочитать все")), screen.bar);
    m_clear = new QuibBarButton(L(QStringLiteral("Очистить")), screen.bar);
    screen.barRow->addWidget(m_readAll);
    screen.barRow->addWidget(m_clear);
    // The false is the same value an active card passes for itself in row.
    connect(m_readAll, &QAbstractButton::clicked, this,
            [this] { AppModel::detach(m_model.dismissNotices({}, false)); });
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { AppModel::detach(m_model.clearDismissedNotices()); });

    auto* scroll = screenScroll(this);
    auto* page = new ScrollPage;
    page->setAutoFillBackground(false);
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.bottomExtra);
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, m_look.spacing);
    group->setMaximumWidth(m_look.maxWidth);
    pageRow->addWidget(group, 0, Qt::AlignTop);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    m_picker = new SegmentedPicker;
    group->addWidget(m_picker);
    group->box()->addSpacing(m_look.pickerBelow);
    connect(m_picker, &SegmentedPicker::picked, this, &NoticesView::setTab);

    m_empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(m_look.pad, m_look.emptyTop, m_look.pad, 0);
    emptyColumn->setSpacing(m_look.emptySpacing);
    m_emptyIcon = new GlyphView(QStringLiteral("bell.slash"), m_look.emptyIcon);
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QuibTextLabel(QString(), QuibFont::title3(), QuibTextLabel::textRole);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyTitle->setWordWrap(true);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyText = new QuibTextLabel(QString(), QuibFont::subheadline(), QuibTextLabel::hintRole);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addWidget(m_emptyText);
    group->addWidget(m_empty);

    auto* list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(m_look.spacing);
    group->addWidget(list);

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* reload = new QShortcut(keys, this);
        // The keys work while the focus is on this screen or one of its children, not elsewhere in
        // the window.
        reload->setContext(Qt::WidgetWithChildrenShortcut);
        connect(reload, &QShortcut::activated, this, [this] { AppModel::detach(m_model.loadNotices()); });
    }
    connect(&m_model, &AppModel::noticesChanged, this, &NoticesView::rebuild);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { m_emptyIcon->setColor(QuibTheme::shared().palette().hint); });
    m_emptyIcon->setColor(QuibTheme::shared().palette().hint);
    // Fills the screen from what the model already holds. The tab labels, the button visibility
    // and the empty view get their state only in rebuild, so the constructor cannot end without
    // it.
    rebuild();
}

void NoticesView::setTab(int tab)
{
    // m_tab is stored before the picker is told, so if the picker reports the change back, that
    // second call ends here.
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_picker->setCurrent(tab);
    rebuild();
}

QList<Notice> NoticesView::active() const
{
    QList<Notice> out;
    for (const Notice& n : m_model.notices())
        if (n.isActive())
            out.append(n);
    return out;
}

QList<Notice> NoticesView::read() const
{
    QList<Notice> out;
    for (const Notice& n : m_model.notices())
        if (n.isRead())
            out.append(n);
    return out;
}

QList<Notice> NoticesView::shown() const
{
    return m_tab == 0 ? active() : read();
}

NoticeCard* NoticesView::row(const Notice& notice, bool dismissed)
{
    // The handler keeps a guarded pointer and a copy of the id. It does not depend on the notice
    // passed in, which may be a temporary list's element, nor on the screen still being there.
    QPointer<NoticesView> self(this);
    const QString id = notice.id;
    // The flag names the tab the card is leaving: false from the active tab, true from the read
    // tab, where the button reads "Вернуть".
    return new NoticeCard(notice, dismissed, m_newAtOpen.contains(notice.id), m_now(), [self, id, dismissed] {
        if (self)
            AppModel::detach(self->m_model.dismissNotices({id}, dismissed));
    });
}

// The order is what makes the dots work: the unseen ids are read after the load, so new notices
// are included, and before markNoticesSeen, after which none would count as unseen.
QCoro::Task<> NoticesView::start()
{
    QPointer<NoticesView> self(this);
    AppModel* model = &m_model;
    co_await model->loadNotices();
    // The screen can be destroyed while the load is awaited, so no member may be touched before
    // this check.
    if (!self)
        co_return;
    QSet<QString> unseen;
    for (const Notice& n : model->notices())
        if (!n.seen)
            unseen.insert(n.id);
    m_newAtOpen = std::move(unseen);
    // Cards made earlier used the previous set; this is where the new dots appear.
    rebuild();
    co_await model->markNoticesSeen();
}

void NoticesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They must not run start again, which would replace the set of dots.
    if (!event->spontaneous())
        AppModel::detach(start());
}

void NoticesView::rebuild()
{
    const QList<Notice> activeList = active();
    const QList<Notice> readList = read();
    // A count is put into a label only when it is not zero: three active notices pass "3", an
    // empty tab shows the bare word.
    m_picker->setLabels(
        {activeList.isEmpty() ? L(QStringLiteral("Активные"))
                              : L(QStringLiteral("Активные · %lld"), {QString::number(activeList.size())}),
         readList.isEmpty() ? L(QStringLiteral("Прочитанные"))
                            : L(QStringLiteral("Прочитанные · %lld"), {QString::number(readList.size())})});
    // The two conditions name different tabs, so at most one of the buttons is visible.
    m_readAll->setVisible(m_tab == 0 && !activeList.isEmpty());
    m_clear->setVisible(m_tab == 1 && !readList.isEmpty());

    // Cards may be inside their own click handler: take them out now, delete them later.
    for (NoticeCard* card : std::as_const(m_cards)) {
        m_list->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    // The deferred deletion still owns the old cards; m_cards must forget them now, since cards()
    // hands the list out.
    m_cards.clear();
    const QList<Notice>& list = m_tab == 0 ? activeList : readList;
    for (const Notice& n : list) {
        NoticeCard* card = row(n, m_tab == 1);
        m_list->addWidget(card);
        m_cards.append(card);
    }

    // The read tab has one message whatever the feed holds. The active tab tells an empty feed,
    // which also gets a description, from a feed in which no notice is active.
    const bool empty = list.isEmpty();
    m_empty->setVisible(empty);
    if (empty) {
        if (m_tab == 1) {
            m_emptyTitle->setText(L(QStringLiteral("Прочитанных нет")));
            m_emptyIcon->setSymbol(QStringLiteral("tray"));
            m_emptyText->setText(QString());
        } else if (m_model.notices().isEmpty()) {
            m_emptyTitle->setText(L(QStringLiteral("Уведомлений нет")));
            m_emptyIcon->setSymbol(QStringLiteral("bell.slash"));
            m_emptyText->setText(L(emptyFeedDescription));
        } else {
            m_emptyTitle->setText(L(QStringLiteral("Новых нет")));
            m_emptyIcon->setSymbol(QStringLiteral("bell.slash"));
            m_emptyText->setText(QString());
        }
        // A hidden label takes no height and no spacing in the column, which a blank one would.
        m_emptyText->setVisible(!m_emptyText->text().isEmpty());
    }
}

QuibBarButton* NoticesView::toolbarButton() const
{
    // isVisibleTo answers as if this screen were shown, so the result is right before the window
    // is; isVisible would be false then.
    if (m_readAll->isVisibleTo(this))
        return m_readAll;
    if (m_clear->isVisibleTo(this))
        return m_clear;
    return nullptr;
}

QString NoticesView::emptyTitle() const
{
    // The labels keep their last texts after cards appear, so the view's visibility decides and
    // not the text.
    return m_empty->isVisibleTo(this) ? m_emptyTitle->text() : QString();
}

QString NoticesView::emptyDescription() const
{
    return m_empty->isVisibleTo(this) && m_emptyText->isVisibleTo(this) ? m_emptyText->text() : QString();
}

QString NoticesView::emptySymbol() const
{
    return m_empty->isVisibleTo(this) ? m_emptyIcon->symbol() : QString();
}
