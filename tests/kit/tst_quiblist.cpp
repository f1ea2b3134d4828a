// The painted list: rows follow the model through inserts, removals, moves and changes;
// only the rows in view are measured and painted; the current row and the scroll
// position survive updates; each row reads as a list item with its actions; a press acts
// on release over its target; rows that a change brings grow and shrink along a spring.

#include "common/testmain.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblisttext.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"
#include "virtualtime.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A row is 20 px tall per line of its text.
class LineRows : public QuibListRows
{
public:
    int height(const QModelIndex& index, int) const override
    {
        return 20 * int(index.data().toString().count(u'\n') + 1);
    }
    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override
    {
        p.drawText(rect, index.data().toString());
        pressed[index.row()] = state.pressed;
    }
    // The last 40 px of a row are its button ("Mark"); the rest activates it.
    QString actionAt(const QModelIndex&, const QRect& rect, const QPoint& pos) const override
    {
        return pos.x() > rect.right() - 40 ? QStringLiteral("Mark") : QuibList::activateAction;
    }
    // What each row was last painted as held down on.
    mutable QHash<int, QString> pressed;
};

QStringList numbered(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("row %1").arg(i);
    return out;
}

// Rows named by their text, as a model with row identities says.
class KeyedModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == QuibList::actionsRole)
            return QStringList{QStringLiteral("Mark")};
        return QStringListModel::data(index, role == QuibList::keyRole ? int(Qt::DisplayRole) : role);
    }
};

// A list in a scrolling column, as the screens hold it.
struct Shown
{
    // `boxed`: the list sits in a block of its own inside the column, as a titled section does.
    explicit Shown(const QStringList& rows, bool boxed = false) : model(rows)
    {
        area.setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        list = new QuibList;
        if (boxed) {
            auto* box = new QWidget;
            (new QVBoxLayout(box))->addWidget(list);
            layout->addWidget(box);
        } else {
            layout->addWidget(list);
        }
        layout->addStretch();
        list->setRows(&painter);
        list->setModel(&model);
        area.setWidget(column);
        area.resize(300, 400);
        area.show();
        settle();
    }
    // Runs the event loop until nothing is left to do, without asking for a paint.
    static void drain()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        list->repaint();
    }
    QStringList shownTexts() const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->rowText(i);
        return out;
    }
    LineRows painter;
    KeyedModel model;
    QScrollArea area;
    QuibList* list;
};

// The accessibility events the list posts while it lives, in order (someone listens, so
// it makes them).
struct HeardEvents
{
    struct Heard
    {
        QAccessible::Event type;
        QObject* object;
        int child;
        QAccessible::State changed;
    };
    HeardEvents()
    {
        Accessibility::observe([this](const QAccessibleEvent& event) {
            QAccessible::State changed;
            if (event.type() == QAccessible::StateChanged)
                changed = static_cast<const QAccessibleStateChangeEvent&>(event).changedStates();
            heard.append({event.type(), event.object(), event.child(), changed});
        });
    }
    ~HeardEvents() { Accessibility::observe({}); }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;
    QList<Heard> of(QAccessible::Event type) const
    {
        QList<Heard> out;
        for (const Heard& h : heard)
            if (h.type == type)
                out << h;
        return out;
    }
    QList<Heard> heard;
};

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TestQuibList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Tab arriving in a list taller than the view: the scroll area brings the current row
    // into view (as it does for any control it reaches), not the middle of the list.
    void arrivingShowsTheCurrentRow_data()
    {
        QTest::addColumn<int>("current");
        QTest::newRow("first row, scrolled to the end") << 0;
        QTest::newRow("near the end, scrolled to the top") << 1990;
    }
    void arrivingShowsTheCurrentRow()
    {
        QFETCH(int, current);
        Shown s(numbered(2000));
        s.list->setCurrentRow(current);
        s.settle();
        QScrollBar* bar = s.area.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(current == 0 ? bar->maximum() : 0);
        s.area.ensureWidgetVisible(s.list);
        s.settle();
        const QRect row = s.list->rowRect(current);
        const QRect shown(s.list->mapTo(s.area.viewport(), row.topLeft()), row.size());
        QVERIFY2(
            s.area.viewport()->rect().contains(shown),
            qPrintable(
                QStringLiteral("row at %1, view %2 high").arg(shown.y()).arg(s.area.viewport()->height())));
    }

    void rowsFollowTheModel_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("insert") << "insert";
        QTest::newRow("remove") << "remove";
        QTest::newRow("move") << "move";
        QTest::newRow("change in the middle") << "change";
        QTest::newRow("reset") << "reset";
    }
    void rowsFollowTheModel()
    {
        QFETCH(QString, change);
        Shown s(numbered(8));
        if (change == "insert") {
            s.model.insertRows(3, 2);
            s.model.setData(s.model.index(3), QStringLiteral("new a"));
            s.model.setData(s.model.index(4), QStringLiteral("new b\nsecond line"));
        } else if (change == "remove") {
            s.model.removeRows(2, 3);
        } else if (change == "move") {
            s.model.moveRows({}, 6, 2, {}, 1);
        } else if (change == "change") {
            s.model.setData(s.model.index(4), QStringLiteral("taller\nnow"));
        } else {
            s.model.setStringList(numbered(3));
        }
        s.settle();
        QCOMPARE(s.shownTexts(), s.model.stringList());
        // Rows sit one under the other at their own heights, and the list is as tall as they are.
        int y = 0;
        for (int i = 0; i < s.list->count(); ++i) {
            const QRect r = s.list->rowRect(i);
            QCOMPARE(r.top(), y);
            QCOMPARE(r.height(), s.painter.height(s.model.index(i), 0));
            // Every pixel line of a row is that row's, its first and last too.
            for (const int at : {r.top(), r.center().y(), r.bottom()})
                QCOMPARE(s.list->rowAt(at), i);
            y += r.height();
        }
        QCOMPARE(s.list->height(), y);
        QCOMPARE(s.list->paintedRows().size(), s.list->count());
    }

    void paddingIsNoRow_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("both") << 12 << 7;
        QTest::newRow("top only") << 9 << 0;
        QTest::newRow("bottom only") << 0 << 9;
        QTest::newRow("one pixel") << 1 << 1;
    }
    void paddingIsNoRow()
    {
        QFETCH(int, top);
        QFETCH(int, bottom);
        Shown s(numbered(5));
        s.model.setData(s.model.index(2), QStringLiteral("taller\nnow"));
        s.list->setPadding(top, bottom);
        s.settle();
        for (int y = 0; y < top; ++y)
            QCOMPARE(s.list->rowAt(y), -1);
        int y = top;
        for (int i = 0; i < s.list->count(); ++i) {
            const QRect r = s.list->rowRect(i);
            QCOMPARE(r.top(), y);
            for (const int at : {r.top(), r.center().y(), r.bottom()})
                QCOMPARE(s.list->rowAt(at), i);
            y += r.height();
        }
        QCOMPARE(s.list->height(), y + bottom);
        for (; y < s.list->height(); ++y)
            QCOMPARE(s.list->rowAt(y), -1);
    }

    // A change that moves the list's height paints the list once, at its new height.
    void oneChangePaintsOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("boxed");
        for (const bool boxed : {false, true}) {
            // Short lists, and lists longer than the view, whose page grows and shrinks too.
            for (const int rows : {8, 30}) {
                const QByteArray where =
                    QByteArray(boxed ? " in a block" : "") + " of " + QByteArray::number(rows);
                QTest::newRow("reset" + where) << "reset" << rows << boxed;
                QTest::newRow("insert" + where) << "insert" << rows << boxed;
                QTest::newRow("remove" + where) << "remove" << rows << boxed;
            }
        }
    }
    void oneChangePaintsOnce()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        QFETCH(bool, boxed);
        Shown s(numbered(rows), boxed);
        // Where the rows are painted: the list's one child widget.
        const QList<QWidget*> children = s.list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(children.size(), 1);
        PaintCount counted(children.first());
        if (change == "reset")
            s.model.setStringList(numbered(rows / 2) << QStringLiteral("two\nlines"));
        else if (change == "insert")
            s.model.insertRows(2, rows / 2);
        else
            s.model.removeRows(1, rows / 2);
        Shown::drain();
        QCOMPARE(counted.paints, 1);
        int tall = 0;
        for (int i = 0; i < s.list->count(); ++i)
            tall += s.painter.height(s.model.index(i), 0);
        QCOMPARE(s.list->height(), tall);
        const QRect seen(s.list->mapFrom(s.area.viewport(), QPoint()), s.area.viewport()->size());
        int inView = 0;
        for (int i = 0; i < s.list->count(); ++i)
            inView += s.list->rowRect(i).intersects(seen);
        QCOMPARE(s.list->paintedRows().size(), inView);
    }

    // A long list measures and paints only what is in view, wherever it is scrolled.
    void onlyRowsInViewAreTouched()
    {
        Shown s(numbered(10'000));
        QVERIFY(s.list->height() >= 10'000 * 20);
        const int fit = 400 / 20 + 2;
        QVERIFY(s.list->paintedRows().size() <= fit);
        QCOMPARE(s.list->paintedRows().first(), 0);
        QVERIFY(s.list->measured() <= 2 * fit);

        s.area.verticalScrollBar()->setValue(5000 * 20);
        s.settle();
        const QList<int> painted = s.list->paintedRows();
        QVERIFY(!painted.isEmpty() && painted.size() <= fit);
        QVERIFY(std::abs(painted.first() - 5000) <= 2);
        QVERIFY(s.list->measured() <= 4 * fit);

        // A changed row is measured again, alone.
        const int before = s.list->measured();
        s.model.setData(s.model.index(painted.first() + 1), QStringLiteral("changed\ntaller"));
        s.settle();
        QCOMPARE(s.list->measured(), before + 1);
        QCOMPARE(s.list->rowRect(painted.first() + 1).height(), 40);
    }

    void currentRowAndScrollSurviveUpdates_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("rows added at the end") << "append";
        QTest::newRow("rows removed below") << "removeBelow";
        QTest::newRow("the current row changes") << "changeCurrent";
        QTest::newRow("rows moved around it") << "move";
    }
    void currentRowAndScrollSurviveUpdates()
    {
        QFETCH(QString, change);
        Shown s(numbered(200));
        s.list->setFocus();
        s.list->setCurrentRow(100);
        const QString current = s.list->rowText(100);
        const int scrolled = s.area.verticalScrollBar()->value();
        QVERIFY(scrolled > 0); // the current row was brought into view
        if (change == "append") {
            s.model.insertRows(200, 50);
        } else if (change == "removeBelow") {
            s.model.removeRows(150, 10);
        } else if (change == "changeCurrent") {
            s.model.setData(s.model.index(100), current + QStringLiteral(" (new)"));
        } else {
            s.model.moveRows({}, 180, 3, {}, 120);
        }
        s.settle();
        QCOMPARE(s.list->currentRow(), 100);
        QVERIFY(s.list->rowText(100).startsWith(current));
        QCOMPARE(s.area.verticalScrollBar()->value(), scrolled);
    }

    // A reset keeps the current row where the model's keys say it went, and a reader on
    // it keeps its element, which reads that row at its new place.
    void currentRowFoundAgainAfterReset()
    {
        Shown s(numbered(200));
        s.list->setCurrentRow(100);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(s.list);
        const QAccessible::Id held = QAccessible::uniqueId(list->child(100));
        QStringList reversed = numbered(200);
        std::reverse(reversed.begin(), reversed.end());
        s.model.setStringList(reversed);
        s.settle();
        QCOMPARE(s.list->rowText(s.list->currentRow()), QStringLiteral("row 100"));
        QAccessibleInterface* item = QAccessible::accessibleInterface(held);
        QVERIFY(item);
        QCOMPARE(item, list->child(s.list->currentRow()));
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("row 100"));
        s.model.setStringList(numbered(50));
        QCOMPARE(s.list->currentRow(), -1); // gone with its row
    }

    void keyboardAndReaderActions()
    {
        Shown s(numbered(5));
        s.list->setCopyable(true);
        QSignalSpy activated(s.list, &QuibList::activated);
        QSignalSpy copied(s.list, &QuibList::copyRequested);
        s.area.activateWindow();
        s.list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(s.list->hasFocus());
        QCOMPARE(s.list->currentRow(), 0);
        QTest::keyClick(s.list, Qt::Key_Down);
        QTest::keyClick(s.list, Qt::Key_Down);
        QCOMPARE(s.list->currentRow(), 2);
        QTest::keyClick(s.list, Qt::Key_Return);
        QTest::keyClick(s.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.first().first().toInt(), 2);
        QCOMPARE(copied.size(), 1);
        QTest::keyClick(s.list, Qt::Key_End);
        QCOMPARE(s.list->currentRow(), 4);

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(s.list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->childCount(), 5);
        for (int i = 0; i < 5; ++i) {
            QAccessibleInterface* item = iface->child(i);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), s.model.stringList().at(i));
            QVERIFY(item->state().focusable);
            QCOMPARE(iface->indexOfChild(item), i);
            QCOMPARE(item->parent(), iface);
        }
        QCOMPARE(iface->focusChild(), iface->child(4));
        QVERIFY(iface->child(4)->state().focused);
        QAccessibleActionInterface* actions = iface->child(1)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(actions->actionNames().contains(QuibList::copyAction));
        QCOMPARE(actions->localizedActionName(QuibList::copyAction), QStringLiteral("Копировать"));
        actions->doAction(QAccessibleActionInterface::pressAction());
        actions->doAction(QuibList::copyAction);
        QCOMPARE(activated.last().first().toInt(), 1);
        QCOMPARE(copied.last().first().toInt(), 1);
        actions->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(s.list->currentRow(), 1);

        // The items follow the model.
        s.model.removeRows(0, 2);
        QCOMPARE(iface->childCount(), 3);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("row 2"));
    }

    // A row has no action of its own when the list says so: Return and Space pass it by and
    // the reader is offered no press; its own actions stay.
    void rowsWithoutActivation()
    {
        Shown s(numbered(3));
        s.list->setActivatable(false);
        QSignalSpy activated(s.list, &QuibList::activated);
        QSignalSpy acted(s.list, &QuibList::actionTriggered);
        s.area.activateWindow();
        s.list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(s.list->hasFocus());
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
            QTest::keyClick(s.list, key);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(s.list)->child(0);
        QVERIFY(!row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTest::mouseClick(s.list, Qt::LeftButton, {}, s.list->rowRect(1).center() - QPoint(40, 0));
        QCOMPARE(activated.size(), 0);
        QCOMPARE(s.shownTexts(), numbered(3));
        row->actionInterface()->doAction(QStringLiteral("Mark"));
        QCOMPARE(acted.size(), 1);
    }

    // A press aims at a target (the row, or a button in it) and shows it held; the action
    // runs on release over the same target, and a press dragged off it does nothing.
    void pressActsOnRelease_data()
    {
        QTest::addColumn<bool>("button");
        QTest::addColumn<QPoint>("drag"); // where the pointer goes before release
        QTest::addColumn<bool>("acts");
        QTest::newRow("row, released in place") << false << QPoint(0, 0) << true;
        QTest::newRow("row, dragged onto the next row") << false << QPoint(0, 20) << false;
        QTest::newRow("row, dragged off and back") << false << QPoint(0, 0) << true;
        QTest::newRow("button, released in place") << true << QPoint(0, 0) << true;
        QTest::newRow("button, dragged onto the row") << true << QPoint(-80, 0) << false;
    }
    void pressActsOnRelease()
    {
        QFETCH(bool, button);
        QFETCH(QPoint, drag);
        QFETCH(bool, acts);
        Shown s(numbered(4));
        QSignalSpy activated(s.list, &QuibList::activated);
        QSignalSpy acted(s.list, &QuibList::actionTriggered);
        const QRect r = s.list->rowRect(1);
        const QPoint at =
            button ? QPoint(r.right() - 10, r.center().y()) : QPoint(r.center().x() - 60, r.center().y());
        const QString target = button ? QStringLiteral("Mark") : QuibList::activateAction;
        QTest::mousePress(s.list, Qt::LeftButton, {}, at);
        s.settle();
        QCOMPARE(activated.size() + acted.size(), 0);
        QCOMPARE(s.painter.pressed.value(1), target);
        if (QTest::currentDataTag() == QByteArray("row, dragged off and back")) {
            QTest::mouseMove(s.list, at + QPoint(0, 40));
            s.settle();
            QCOMPARE(s.painter.pressed.value(1), QString()); // let go while off
        }
        QTest::mouseMove(s.list, at + drag);
        s.settle();
        QCOMPARE(s.painter.pressed.value(1), acts ? target : QString());
        QTest::mouseRelease(s.list, Qt::LeftButton, {}, at + drag);
        s.settle();
        QCOMPARE(s.painter.pressed.value(1), QString());
        QCOMPARE(activated.size(), acts && !button ? 1 : 0);
        QCOMPARE(acted.size(), acts && button ? 1 : 0);
        if (acts)
            QCOMPARE((button ? acted : activated).first().first().toInt(), 1);
    }

    // The current row removed: the row in its place (the one before, at the end) is current,
    // ringed while the list has focus, and the reader is moved to it.
    void removedCurrentRowHandsOver_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("next");
        QTest::newRow("in the middle") << 2 << "row 3";
        QTest::newRow("the last") << 4 << "row 3";
        QTest::newRow("the first") << 0 << "row 1";
    }
    void removedCurrentRowHandsOver()
    {
        QFETCH(int, current);
        QFETCH(QString, next);
        Shown s(numbered(5));
        s.area.activateWindow();
        s.list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(s.list->hasFocus());
        s.list->setCurrentRow(current);
        HeardEvents events;
        s.model.removeRows(current, 1);
        s.settle();
        QCOMPARE(s.list->rowText(s.list->currentRow()), next);
        QVERIFY(s.list->hasFocus());
        const QList<HeardEvents::Heard> focus = events.of(QAccessible::Focus);
        QVERIFY(!focus.isEmpty());
        QCOMPARE(focus.last().child, s.list->currentRow());
    }

    // Tabbing into the list, the reader's last word is the current row, not the list: Qt
    // tells of the list as setFocus returns, so the row's word comes after that.
    void focusInLandsOnTheRow()
    {
        Shown s(numbered(5));
        s.list->setCurrentRow(3);
        s.area.activateWindow();
        QTRY_VERIFY(s.area.isActiveWindow());
        HeardEvents events;
        s.list->setFocus(Qt::TabFocusReason);
        QVERIFY(s.list->hasFocus());
        QVERIFY(events.of(QAccessible::Focus).isEmpty());
        Shown::drain();
        QCOMPARE(events.of(QAccessible::Focus).size(), 1);
        const HeardEvents::Heard last = events.of(QAccessible::Focus).last();
        QCOMPARE(last.object, s.list);
        QCOMPARE(last.child, 3);
    }

    // Only a change of what the current row is, or of its checked or open state, is heard;
    // a description that moves on every poll is not.
    void currentRowChangesHeard_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("heard"); // the event, or -1 for none
        QTest::newRow("counters in the description")
            << int(Qt::AccessibleDescriptionRole) << QVariant("3 · 2 КБ") << -1;
        QTest::newRow("the same name again") << int(Qt::AccessibleTextRole) << QVariant("site") << -1;
        QTest::newRow("a new name") << int(Qt::AccessibleTextRole) << QVariant("other site")
                                    << int(QAccessible::NameChanged);
        QTest::newRow("checked") << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked))
                                 << int(QAccessible::StateChanged);
        QTest::newRow("opened") << int(QuibList::expandedRole) << QVariant(true)
                                << int(QAccessible::StateChanged);
    }
    void currentRowChangesHeard()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(int, heard);
        QStandardItemModel model;
        for (int i = 0; i < 3; ++i) {
            auto* item = new QStandardItem(QStringLiteral("row %1").arg(i));
            item->setData(QStringLiteral("site"), Qt::AccessibleTextRole);
            item->setData(QStringLiteral("1 · 1 КБ"), Qt::AccessibleDescriptionRole);
            item->setData(int(Qt::Unchecked), Qt::CheckStateRole);
            item->setData(false, QuibList::expandedRole);
            model.appendRow(item);
        }
        LineRows painter;
        QuibList list;
        list.setRows(&painter);
        list.setModel(&model);
        list.setCurrentRow(1);
        HeardEvents events;
        model.setData(model.index(1, 0), value, role);
        Shown::drain();
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(1);
        QCOMPARE(row->text(QAccessible::Description),
                 model.index(1, 0).data(Qt::AccessibleDescriptionRole).toString());
        QVERIFY(row->state().checkable);
        QCOMPARE(bool(row->state().checked), role == Qt::CheckStateRole);
        QCOMPARE(bool(row->state().expanded), role == QuibList::expandedRole);
        QList<int> types;
        for (const HeardEvents::Heard& h : events.heard)
            if (h.type == QAccessible::NameChanged || h.type == QAccessible::StateChanged)
                types << int(h.type);
        QCOMPARE(types, heard < 0 ? QList<int>{} : QList<int>{heard});
        if (heard == QAccessible::StateChanged) {
            const QAccessible::State changed = events.of(QAccessible::StateChanged).first().changed;
            QCOMPARE(bool(changed.checked), role == Qt::CheckStateRole);
            QCOMPARE(bool(changed.expanded), role == QuibList::expandedRole);
        }
    }

    // Rows a change brings grow along the spring and rows it takes shrink away: the list's
    // height moves through the frames, rows above the change are not repainted, and with
    // reduced motion (or unasked) the change is at once.
    void rowsGrowAndShrink_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<bool>("asked");
        QTest::newRow("insert") << "insert" << false << true;
        QTest::newRow("remove") << "remove" << false << true;
        QTest::newRow("insert, reduced motion") << "insert" << true << true;
        QTest::newRow("remove, not asked") << "remove" << false << false;
    }
    void rowsGrowAndShrink()
    {
        QFETCH(QString, change);
        QFETCH(bool, reduced);
        QFETCH(bool, asked);
        VirtualTime time;
        DesktopProbes probes;
        probes.setReduceMotion(reduced);
        DesktopProbes::setShared(&probes);
        const auto restore = qScopeGuard([] { DesktopProbes::setShared(nullptr); });
        Shown s(numbered(6));
        s.list->setRowMotion(QuibTiming::spring(0.25, 1.0));
        const int before = s.list->height();
        if (asked)
            s.list->animateNextChange();
        if (change == "insert")
            s.model.insertRows(3, 2);
        else
            s.model.removeRows(3, 2);
        const int after = before + (change == "insert" ? 40 : -40);
        Shown::drain();
        const bool moves = asked && !reduced;
        QCOMPARE(s.list->animating(), moves);
        QCOMPARE(s.list->height(), moves ? before : after);
        if (moves) {
            s.list->repaint(); // a full paint, then only what moves
            QuibFrameClock::shared().advance(0.08);
            Shown::drain();
            const int midway = s.list->height();
            QVERIFY2(midway != before && midway != after, qPrintable(QString::number(midway)));
            QVERIFY(!s.list->paintedRows().isEmpty());
            QVERIFY(s.list->paintedRows().first() >= 2); // the rows above stay as painted
            runFrames(1.0);
            Shown::drain();
            QVERIFY(!s.list->animating());
        }
        QCOMPARE(s.list->height(), after);
        s.settle();
        int y = 0;
        for (int i = 0; i < s.list->count(); ++i) {
            QCOMPARE(s.list->rowRect(i).top(), y);
            y += 20;
        }
    }

    // Row texts drawn from kept glyphs: whole when they fit, shortened to the room when not,
    // and the same again when drawn from what was kept.
    void rowTextsFitTheirRoom()
    {
        QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        const QuibListText texts;
        const QFont font;
        const QString fits = QStringLiteral("short"), overflows = QString(200, u'w');
        const int whole = texts.draw(p, QRect(0, 0, 300, 20), font, fits);
        QVERIFY(whole > 0);
        QVERIFY(std::abs(whole - QFontMetrics(font).horizontalAdvance(fits)) <= 1);
        for (const int room : {100, 37}) {
            const int cut = texts.draw(p, QRect(0, 20, room, 20), font, overflows);
            QVERIFY(cut > 0 && cut <= room);
            QCOMPARE(texts.draw(p, QRect(0, 20, room, 20), font, overflows), cut);
        }
        // Aligned to the trailing edge, the text ends there.
        image.fill(Qt::transparent);
        p.setPen(Qt::black);
        texts.draw(p, QRect(0, 0, 300, 20), font, fits, Qt::AlignRight);
        p.end();
        int leftmost = image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    leftmost = std::min(leftmost, x);
        QVERIFY(leftmost >= 300 - whole - 2 && leftmost < 300);
    }
};

QUIB_TEST_MAIN(TestQuibList)
#include "tst_quiblist.moc"
