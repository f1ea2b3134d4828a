/*
 * Builds the notices screen and keeps it in step with AppModel. A change of notices runs
 * rebuild(), which hands the feed, the tab and the ids to dot to the rows model; once its rows are
 * current, the model's `shown` signal runs refresh(), which updates the tab labels, the bar
 * buttons and the empty state. Moving, reading and clearing notices are requests to AppModel, and
 * their results come back by that same path. When the screen opens, start() loads the feed and
 * notes which notices are unseen before marking them seen.
 */
#include "noticesview.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibbarbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focushold.h"
#include "design/kit/quiblist.h"
#include "design/kit/refreshkeys.h"
#include "design/kit/settingserror.h"
#include "model/appmodel.h"
#include "noticerows.h"
#include "noticesmodel.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "screen/screenparts.h"
#include "screen/scrollpage.h"
#include "segmentedpicker.h"
#include "swapfade.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

// Initialisers run in the order the class declares the members, so `m_rows` has to be declared
// before `m_painter`, which is built from it.
NoticesView::NoticesView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_rows(new NoticesModel(isEnglishUI(), this)),
      m_painter(std::make_unique<NoticeRows>(*m_rows))
{
    const TitledScreen screen = titledScreen(this, L(titleText));
    QVBoxLayout* outer = screen.outer;
    m_bar = screen.bar;
    m_readAll = new QuibBarButton(L(QStringLiteral("Прочитать все")), screen.bar);
    m_clear = new QuibBarButton(L(QStringLiteral("Очистить")), screen.bar);
    screen.barRow->addWidget(m_readAll);
    screen.barRow->addWidget(m_clear);
    // The bar is as tall with its button as without, so nothing under it moves when the
    // button comes or goes.
    const QMargins barMargins = screen.barRow->contentsMargins();
    m_bar->setMinimumHeight(barMargins.top() + barMargins.bottom() +
                            std::max({screen.title->sizeHint().height(), m_readAll->sizeHint().height(),
                                      m_clear->sizeHint().height()}));
    connect(m_readAll, &QAbstractButton::clicked, this, [this] {
        // Lets refresh() announce the empty state once the cards are gone. Set before the request,
        // since the answer may arrive during the call.
        m_sayEmpty = true;
        AppModel::detach(m_model.dismissNotices({}, false));
    });
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { AppModel::detach(m_model.clearDismissedNotices()); });
    // Either button goes with what it did: the keyboard stays on the screen, on its tabs.
    for (QWidget* button : {static_cast<QWidget*>(m_readAll), static_cast<QWidget*>(m_clear)})
        FocusHold::keepNear(button, [this]() -> QWidget* { return m_picker; });

    auto* scroll = screenScroll(this);
    m_scroll = scroll;
    auto* page = new ScrollPage;
    page->setAutoFillBackground(false);
    // The row keeps the cards at the top without aligning them: a block aligned in a
    // layout is never made taller than 524,287 px, and a long feed is far taller.
    auto* pageRow = new TopRow(page);
    pageRow->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.bottomExtra);
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, m_look.spacing);
    group->setMaximumWidth(m_look.maxWidth);
    pageRow->addWidget(group);
    scroll->setWidget(page);
    // Says a "Подробнее" nothing on the desktop could open, with the address to copy: under
    // the bar, out of the list, so it shows whichever card asked.
    m_failure = new SettingsError(std::nullopt);
    m_failure->setContentsMargins(m_look.pad, m_look.pickerBelow, m_look.pad, 0);
    outer->addWidget(m_failure);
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

    m_list = new QuibList;
    m_list->setAccessibleName(L(titleText));
    m_list->setRows(m_painter.get());
    m_list->setModel(m_rows);
    // The filter sees the list's key presses before the list does, which Ctrl+Return relies on.
    m_list->installEventFilter(this);
    group->addWidget(m_list);
    connect(m_list, &QuibList::activated, this, &NoticesView::move);
    connect(m_list, &QuibList::actionTriggered, this, &NoticesView::runAction);

    RefreshKeys::add(this, [this] {
        // The dates are brought up to now before the reload answers, so they are fresh even if it
        // changes no card.
        m_rows->retime();
        AppModel::detach(m_model.loadNotices());
    });
    // Cards that change under a tab change's fade end it: the picture it shows is now old.
    // A change the cards do not show (a notice becoming seen) lets it play on.
    m_fade = new SwapFade(scroll->viewport());
    // The held picture belongs to one scroll position and would lie over the wrong cards after a
    // scroll.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_fade, &SwapFade::stop);
    scroll->viewport()->installEventFilter(this);
    const auto rowsChanged = [this] {
        // The row changes setTab() makes itself are the ones being faded in, so they must not end
        // the fade.
        if (!m_swapping)
            m_fade->stop();
    };
    connect(m_rows, &QAbstractItemModel::rowsInserted, m_fade, rowsChanged);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, m_fade, rowsChanged);
    connect(m_rows, &QAbstractItemModel::rowsMoved, m_fade, rowsChanged);
    connect(m_rows, &QAbstractItemModel::dataChanged, m_fade, rowsChanged);
    connect(m_rows, &QAbstractItemModel::layoutChanged, m_fade, rowsChanged);
    connect(m_rows, &QAbstractItemModel::modelReset, m_fade, rowsChanged);
    connect(&m_model, &AppModel::noticesChanged, this, &NoticesView::rebuild);
    // For a short feed this arrives inside rebuild(); from NoticesModel::asideFrom notices on it
    // comes later, when the worker's rows are applied.
    connect(m_rows, &NoticesModel::shown, this, &NoticesView::refresh);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { m_emptyIcon->setColor(QuibTheme::shared().palette().hint); });
    m_emptyIcon->setColor(QuibTheme::shared().palette().hint);
    rebuild();
    // A short feed has already been refreshed by `shown`. This call covers a long one, whose
    // labels and visibility would otherwise stay unset until its rows are made.
    refresh();
}

// Members are destroyed before QWidget deletes its children, so the list outlives `m_painter`;
// without a model it has no rows left to ask the painter about.
NoticesView::~NoticesView()
{
    // The rows' painter goes before the widgets do.
    m_list->setModel(nullptr);
}

void NoticesView::setNow(std::function<QDateTime()> now)
{
    // The new clock goes in first because retime() reads it at once.
    m_rows->setNow(std::move(now));
    m_rows->retime();
}

// Picking the current tab again does nothing. Otherwise the order matters: the old cards are held,
// the rows are replaced, and the fade is played from the event loop after this call has returned.
void NoticesView::setTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    // An empty tab reached by switching is not the result of "Прочитать все", so a pending
    // announcement is dropped.
    m_sayEmpty = false;
    // The cards of one tab fade into the other's in the picker's spring; reduced motion
    // and a long feed, whose rows are made aside, swap them at once.
    const bool animate = isVisible() && !DesktopProbes::shared().reduceMotion();
    m_picker->setCurrent(tab, animate);
    // Has to come before rebuild(), while the old tab's cards are still on screen.
    if (animate)
        m_fade->hold(fadeArea());
    m_swapping = true;
    rebuild();
    m_swapping = false;
    // A long feed returns from rebuild() with the old rows still in place, so there is nothing new
    // to fade to yet.
    if (m_rows->busy())
        m_fade->stop();
    if (m_fade->holding())
        QMetaObject::invokeMethod(this, &NoticesView::playFade, Qt::QueuedConnection);
}

QRect NoticesView::fadeArea() const
{
    // Under the picker, which slides on its own, to the foot of the view.
    const QWidget* port = m_scroll->viewport();
    const int below = m_picker->mapTo(port, QPoint(0, m_picker->height())).y() + m_look.pickerBelow;
    // In a viewport 600 high, a `below` of 72 gives an area from 72 with height 528. With the
    // picker scrolled out above, `below` is negative and the area is the whole viewport.
    const int top = std::clamp(below, 0, port->height());
    return QRect(0, top, port->width(), port->height() - top);
}

void NoticesView::playFade()
{
    // Checked again because a scroll, a resize or a row change may have ended the fade since this
    // call was queued.
    if (!m_fade->holding())
        return;
    // The new cards are laid out before their look is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_fade->play(QuibTiming::spring(m_look.tabResponse, m_look.tabDamping));
}

// Follows the rows as applied: while a long feed is being made, these are still the previous ids.
QStringList NoticesView::shownIds() const
{
    QStringList ids;
    ids.reserve(m_rows->rowCount());
    for (const NoticeRow& r : m_rows->rows())
        ids << r.id;
    return ids;
}

void NoticesView::move(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    const NoticeRow& r = m_rows->row(row);
    // Read before the request, since losing the last card hides the list and takes the focus from
    // it.
    const bool hadFocus = m_list->hasFocus();
    // The flag follows the card's tab: false marks an active notice read, as "Прочитать все" does,
    // and true brings a read one back. `r` points into the model's rows, which this request may
    // change, so it is not used afterwards.
    AppModel::detach(m_model.dismissNotices({r.id}, r.readTab));
    if (hadFocus) {
        // If the rows already changed during the request, this refresh() gives the current row to
        // the card that took the moved one's place.
        m_moved = row;
        refresh();
    }
}

void NoticesView::openLink(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    // An address the client does not open gives no link; then nothing happens, and a message from
    // an earlier attempt stays.
    if (const auto url = NoticesModel::link(m_rows->row(row))) {
        m_failure->setText(std::nullopt);
        SettingsError* failure = m_failure;
        UrlOpener::open(*url, failure, [failure](const QUrl& unopened) { failure->sayUnopened(unopened); });
    }
}

// Actions are matched by their full text, such as "Подробнее: " and the title, the same string
// NoticeRows::actionAt() returns. Text that fits neither action of the row does nothing. `row`
// must be valid here, as it is read before move() or openLink() check it.
void NoticesView::runAction(int row, const QString& action)
{
    const NoticeRow& r = m_rows->row(row);
    if (action == NoticesModel::moveAction(r))
        move(row);
    else if (action == NoticesModel::linkAction(r))
        openLink(row);
}

bool NoticesView::eventFilter(QObject* watched, QEvent* event)
{
    // The held picture has the old size. The event itself is still passed on.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_fade->stop();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier) && m_list->currentRow() >= 0) {
            openLink(m_list->currentRow());
            // Consumed, so the list does not also take the key as activating the card, which would
            // move it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The view may be deleted during the load, so `self` is checked before any member is touched, and
// the model is kept in a local. Marking the notices seen comes last: done before the loop, it
// would leave nothing to dot.
QCoro::Task<> NoticesView::start()
{
    QPointer<NoticesView> self(this);
    AppModel* model = &m_model;
    co_await model->loadNotices();
    if (!self)
        co_return;
    QSet<QString> unseen;
    for (const Notice& n : model->notices())
        if (!n.seen)
            unseen.insert(n.id);
    // Kept until the next opening, so the dots survive both the marking below and later reloads.
    m_newAtOpen = std::move(unseen);
    m_rows->retime();
    rebuild();
    // No member is used after this wait, so `self` needs no second check.
    co_await model->markNoticesSeen();
}

void NoticesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for instance when a minimised window returns;
    // they are no new opening, so the dots and the time stay.
    if (!event->spontaneous())
        AppModel::detach(start());
}

void NoticesView::rebuild()
{
    m_rows->show(m_model.notices(), m_tab, m_newAtOpen);
}

void NoticesView::refresh()
{
    // The card left this tab: the keyboard goes on with the one that took its place.
    if (!m_rows->busy() && m_moved >= 0) {
        // Taken once, so later refreshes leave the current row alone. The next card now has the
        // moved one's index; if the last was moved, say index 4 with 4 cards left, min(4, 3) picks
        // the new last one.
        const int moved = std::exchange(m_moved, -1);
        if (m_list->currentRow() < 0 && m_list->count() > 0)
            m_list->setCurrentRow(std::min(moved, m_list->count() - 1));
    }
    const int active = m_rows->activeCount();
    const int read = m_rows->readCount();
    // A count of 0 drops the number: three active notices read "Активные · 3", none just
    // "Активные".
    m_picker->setLabels({active == 0 ? L(QStringLiteral("Активные"))
                                     : L(QStringLiteral("Активные · %lld"), {QString::number(active)}),
                         read == 0 ? L(QStringLiteral("Прочитанные"))
                                   : L(QStringLiteral("Прочитанные · %lld"), {QString::number(read)})});
    m_readAll->setVisible(m_tab == 0 && active > 0);
    m_clear->setVisible(m_tab == 1 && read > 0);

    // Nothing is said to be empty while a long feed's rows are still being made.
    const bool empty = m_rows->rowCount() == 0 && !m_rows->busy();
    // List and empty state can both be hidden: with no rows yet and a long feed still being made,
    // neither shows.
    m_list->setVisible(m_rows->rowCount() > 0);
    m_empty->setVisible(empty);
    if (empty) {
        if (m_tab == 1) {
            m_emptyTitle->setText(L(QStringLiteral("Прочитанных нет")));
            m_emptyIcon->setSymbol(QStringLiteral("tray"));
            m_emptyText->setText(QString());
        } else if (m_rows->feedEmpty()) {
            m_emptyTitle->setText(L(QStringLiteral("Уведомлений нет")));
            m_emptyIcon->setSymbol(QStringLiteral("bell.slash"));
            m_emptyText->setText(L(emptyFeedDescription));
        } else {
            // The active tab has no cards, but the read tab does.
            m_emptyTitle->setText(L(QStringLiteral("Новых нет")));
            m_emptyIcon->setSymbol(QStringLiteral("bell.slash"));
            m_emptyText->setText(QString());
        }
        m_emptyText->setVisible(!m_emptyText->text().isEmpty());
    }
    // The flag is cleared only when the tab is empty, so a refresh that comes while cards are
    // still there leaves the announcement pending.
    if (empty && std::exchange(m_sayEmpty, false))
        Announcer::shared().announce(m_emptyTitle->text(), m_empty);
}

// refresh() shows at most one of the two, as they belong to different tabs. isVisibleTo() asks
// about the button relative to this view, so the answer holds while the view itself is hidden.
QuibBarButton* NoticesView::toolbarButton() const
{
    if (m_readAll->isVisibleTo(this))
        return m_readAll;
    if (m_clear->isVisibleTo(this))
        return m_clear;
    return nullptr;
}

QString NoticesView::emptyTitle() const
{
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
