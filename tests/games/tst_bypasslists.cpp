// The two bypass screens' long lists, driven alike: the apps past the tunnel and the own
// split-tunnelling entries. The painted rows equal the model's after a reply inserts,
// removes, reorders or changes entries; the current row and the scroll position survive
// a reply; the apps search narrows and clears; an apps reply equal to the one shown
// touches no row, one that switches a row repaints that row alone, and a search typed
// while a long reply is read shows that reply's rows; each row reads by its text with its
// state and its action; a long split entry wraps inside a row that grows with it.

#include "common/fixtures.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "design/controls/quibfont.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "games/appsmodel.h"
#include "games/appsview.h"
#include "games/gamesprobe.h"
#include "games/iconcache.h"
#include "model/testmodel.h"
#include "screen/screenparts.h"
#include "traffic/splitmodel.h"
#include "traffic/splittunnel.h"
#include "traffic/splitview.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace {
using Reply = FakeService::Reply;

QJsonObject bypassBody(const FakeService::Request& r)
{
    return QJsonDocument::fromJson(r.body).object();
}

QStringList bypassNames(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("entry%1.example").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

// Every app of one kind, so that one list holds them all; `on` go past the tunnel.
QByteArray bypassApps(const QStringList& names, const QStringList& on = {})
{
    QJsonArray apps;
    for (const QString& n : names)
        apps.append(QJsonObject{{"id", n}, {"name", n}, {"kind", "media"}, {"direct", on.contains(n)}});
    return QJsonDocument(QJsonObject{{"active", true}, {"apps", apps}}).toJson(QJsonDocument::Compact);
}

QByteArray bypassSplit(const QStringList& sites, const QStringList& addresses = {})
{
    return QJsonDocument(QJsonObject{{"domains", QJsonArray::fromStringList(sites)},
                                     {"cidrs", QJsonArray::fromStringList(addresses)}})
        .toJson(QJsonDocument::Compact);
}

QStringList bypassRows(const QuibList* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->rowText(i));
    return out;
}

// The parts of a list that were painted, in the list's coordinates: the list, its rows'
// canvas and its card.
class BypassPaintLog : public QObject
{
public:
    explicit BypassPaintLog(QuibList* list) : m_list(list)
    {
        list->installEventFilter(this);
        for (QWidget* child : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->installEventFilter(this);
    }
    QList<QRect> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            const QRect r = static_cast<QPaintEvent*>(event)->rect();
            painted.append(QRect(w->mapTo(m_list, r.topLeft()), r.size()));
        }
        return false;
    }

private:
    QuibList* m_list;
};

} // namespace

class TestBypassLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_f;
    std::unique_ptr<OpenModel> m_model;
    std::unique_ptr<IconCache> m_icons;
    std::unique_ptr<QuietLooks> m_looks;

    FakeService& fake() { return m_f->fake(); }
    Core& core() { return *m_f->service.core; }

    // One of the two screens, shown with `names` and ready.
    struct Screen
    {
        QString kind;
        AppsView* apps = nullptr;
        SplitView* split = nullptr;
        std::unique_ptr<ShownScreen> shown;
        QuibList* list() const { return apps ? gamesprobe::listOf(*apps, "media") : split->parts().ownList; }
        // What a row reads as, for an entry of that name.
        QString spoken(const QString& name, bool on = false) const
        {
            if (apps)
                return name; // on or off is the row's checked state
            return name + QStringLiteral(", ") +
                   (on ? SplitEntriesModel::addressNote : SplitEntriesModel::siteNote);
        }
    };

    std::unique_ptr<Screen> open(const QString& kind, const QStringList& names, QSize size = QSize(440, 700))
    {
        auto s = std::make_unique<Screen>();
        s->kind = kind;
        if (kind == QLatin1String("apps")) {
            fake().on(Endpoints::apps, Reply::json(bypassApps(names)));
            fake().on(Endpoints::apps, QStringLiteral("refresh=1"), Reply::json("null"));
            s->apps = new AppsView(core(), *m_icons);
            s->shown = std::make_unique<ShownScreen>(s->apps, *m_model, size);
        } else {
            fake().on(Endpoints::split, Reply::json(bypassSplit(names)));
            fake().on(Endpoints::policy, Reply::json("null"));
            s->split = new SplitView(core());
            s->shown = std::make_unique<ShownScreen>(s->split, *m_model, size);
        }
        [&] { QTRY_VERIFY(s->list() && s->list()->count() == names.size()); }();
        QCoreApplication::processEvents();
        return s;
    }

    // The service answers the next write with `reply`; a write is started and answered.
    void write(Screen& s, const QByteArray& reply)
    {
        const int before = fake().count("POST", s.apps ? "/api/apps" : "/api/split");
        if (s.apps) {
            fake().on(Endpoints::appsWrite, Reply::json(reply));
            s.apps->model().set(QStringLiteral("entry00.example"), false);
        } else {
            fake().on(Endpoints::splitWrite, Reply::json(reply));
            s.split->tunnel().save(*s.split->tunnel().split());
        }
        QTRY_COMPARE(fake().count("POST", s.apps ? "/api/apps" : "/api/split"), before + 1);
        QTRY_VERIFY(m_f->service.drained());
        QTRY_COMPARE(core().openExchanges(), 0);
        QCoreApplication::processEvents();
    }

    QByteArray replyOf(const Screen& s, const QStringList& names, const QStringList& on = {})
    {
        return s.apps ? bypassApps(names, on) : bypassSplit(names, on);
    }

private Q_SLOTS:
    void init()
    {
        m_looks = std::make_unique<QuietLooks>();
        m_f = std::make_unique<ModelFixture>();
        m_model = m_f->make<OpenModel>();
        m_icons = std::make_unique<IconCache>(core());
    }

    void cleanup()
    {
        m_icons.reset();
        m_model.reset();
        m_f.reset();
        m_looks.reset();
    }

    void rowsFollowTheReply_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("change");
        for (const char* screen : {"apps", "split"})
            for (const char* change : {"insert", "remove", "reorder", "change"})
                QTest::addRow("%s %s", screen, change) << screen << change;
    }
    void rowsFollowTheReply()
    {
        QFETCH(QString, screen);
        QFETCH(QString, change);
        const QStringList names = bypassNames(40);
        auto s = open(screen, names);
        QStringList next = names;
        QStringList on;
        if (change == QLatin1String("insert"))
            next.insert(20, QStringLiteral("inserted.example"));
        else if (change == QLatin1String("remove"))
            next.removeAt(20);
        else if (change == QLatin1String("reorder"))
            next.move(5, 30);
        else
            on = {names.at(20)}; // switched on, or an address instead of a site
        QStringList sites = next;
        if (s->split)
            for (const QString& a : on)
                sites.removeAll(a);
        write(*s, s->apps ? replyOf(*s, next, on) : bypassSplit(sites, on));

        QStringList expected;
        for (const QString& n : sites)
            expected.append(s->spoken(n, s->apps && on.contains(n)));
        if (s->split)
            for (const QString& a : on)
                expected.append(s->spoken(a, true));
        QCOMPARE(bypassRows(s->list()), expected);
        QCOMPARE(s->list()->count(), expected.size());
        // The rows in view are painted from the new list.
        QTRY_VERIFY(!s->list()->paintedRows().isEmpty());
        const int first = s->list()->paintedRows().first();
        QCOMPARE(s->list()->rowText(first), expected.at(first));
    }

    void currentRowAndScrollSurvive_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("change");
        for (const char* screen : {"apps", "split"})
            for (const char* change : {"append", "change below", "remove below"})
                QTest::addRow("%s %s", screen, change) << screen << change;
    }
    void currentRowAndScrollSurvive()
    {
        QFETCH(QString, screen);
        QFETCH(QString, change);
        const QStringList names = bypassNames(60);
        auto s = open(screen, names);
        QuibList* list = s->list();
        QScrollArea* area = nullptr;
        for (QWidget* w = list->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea*>(w);
        QVERIFY(area);
        // Once the column is as tall as its rows, the row is brought into view.
        QTRY_VERIFY(area->widget()->height() > list->rowRect(59).bottom());
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentRow(40);
        QCoreApplication::processEvents();
        const int scrolled = area->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const QString current = list->rowText(40);

        QStringList next = names;
        QStringList on;
        if (change == QLatin1String("append"))
            next.append(QStringLiteral("zz.example"));
        else if (change == QLatin1String("remove below"))
            next.removeAt(55);
        else if (s->apps)
            on = {names.at(50)};
        else
            next[50] = QStringLiteral("renamed.example");
        write(*s, replyOf(*s, next, on));

        QCOMPARE(list->count(), next.size());
        QCOMPARE(list->currentRow(), 40);
        QCOMPARE(list->rowText(list->currentRow()), current);
        QCOMPARE(area->verticalScrollBar()->value(), scrolled);
    }

    // The search filters the model: it narrows to the matches (the current row stays
    // current), an emptied field brings every row back, and a search that matches
    // nothing says so.
    void appsSearchNarrowsAndClears()
    {
        auto s = open(QStringLiteral("apps"), bypassNames(40));
        QuibList* list = s->list();
        list->setCurrentRow(17);
        gamesprobe::search(*s->apps)->setText(QStringLiteral(" ENTRY1 "));
        QCOMPARE(list->count(), 10);
        QCOMPARE(list->rowText(0), s->spoken(QStringLiteral("entry10.example")));
        QCOMPARE(list->rowText(list->currentRow()), s->spoken(QStringLiteral("entry17.example")));
        gamesprobe::search(*s->apps)->clear();
        QCOMPARE(list->count(), 40);
        QCOMPARE(list->rowText(list->currentRow()), s->spoken(QStringLiteral("entry17.example")));
        gamesprobe::search(*s->apps)->setText(QStringLiteral("nothing-like-it"));
        QCOMPARE(gamesprobe::sectionsShown(*s->apps), QStringList());
        QCOMPARE(gamesprobe::nothingShown(*s->apps), AppsView::nothingText);
        gamesprobe::search(*s->apps)->setText(QStringLiteral("17"));
        QCOMPARE(bypassRows(gamesprobe::listOf(*s->apps, "media")),
                 QStringList{s->spoken(QStringLiteral("entry17.example"))});
        gamesprobe::search(*s->apps)->clear();
        QCOMPARE(list->count(), 40);
        QCOMPARE(gamesprobe::nothingShown(*s->apps), QString());
        QCOMPARE(gamesprobe::sectionsShown(*s->apps).size(), 1);
    }

    // Each row is a list item named by its text and state; pressing it (reader, Space,
    // Return) does what its switch or delete button does.
    void readerNamesAndActions_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("how");
        for (const char* screen : {"apps", "split"})
            for (const char* how : {"reader", "space", "return"})
                QTest::addRow("%s %s", screen, how) << screen << how;
        QTest::newRow("split delete") << "split"
                                      << "delete";
    }
    void readerNamesAndActions()
    {
        QFETCH(QString, screen);
        QFETCH(QString, how);
        const QStringList names = bypassNames(12);
        auto s = open(screen, names);
        QuibList* list = s->list();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->childCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            // An app's row is a switch and reads as one; a site's is a plain item.
            QCOMPARE(iface->child(i)->role(), s->apps ? QAccessible::CheckBox : QAccessible::ListItem);
            QCOMPARE(iface->child(i)->text(QAccessible::Name), s->spoken(names.at(i)));
            // An app's row is a switch the reader hears as checked or not.
            QCOMPARE(bool(iface->child(i)->state().checkable), s->apps != nullptr);
            QVERIFY(!iface->child(i)->state().checked);
        }
        const QString path = s->apps ? QStringLiteral("/api/apps") : QStringLiteral("/api/split");
        QStringList kept = names;
        kept.removeAt(3);
        fake().on("POST", path,
                  s->apps ? Reply::json(bypassApps(names, {names.at(3)})) : Reply::json(bypassSplit(kept)));
        // A split row's one action is its delete button's, named with its entry.
        const QString remove = QStringLiteral("Удалить ") + names.at(3);
        if (how == QLatin1String("reader")) {
            QAccessibleActionInterface* actions = iface->child(3)->actionInterface();
            QVERIFY(actions);
            QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()),
                     s->apps != nullptr);
            QCOMPARE(actions->actionNames().contains(remove), s->split != nullptr);
            actions->doAction(QAccessibleActionInterface::pressAction());
            if (s->split) {
                QTest::qWait(0);
                QCOMPARE(fake().count("POST", path), 0);
                actions->doAction(remove);
            }
        } else {
            s->shown->frame->activateWindow();
            list->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(list->hasFocus());
            list->setCurrentRow(3);
            const Qt::Key key = how == QLatin1String("space")    ? Qt::Key_Space
                                : how == QLatin1String("return") ? Qt::Key_Return
                                                                 : Qt::Key_Delete;
            QTest::keyClick(list, key);
            if (s->split && key != Qt::Key_Delete) {
                // Moving through the list and pressing on a row never deletes.
                QTest::qWait(0);
                QCOMPARE(fake().count("POST", path), 0);
                QCOMPARE(list->count(), names.size());
                return;
            }
        }
        QTRY_COMPARE(fake().count("POST", path), 1);
        const QJsonObject body = bypassBody(fake().requests("POST", path).first());
        if (s->apps) {
            QCOMPARE(body.value("direct").toVariant().toStringList(), QStringList{names.at(3)});
            // The flip is heard as the row's state, under the same name.
            QTRY_VERIFY(iface->child(3)->state().checked);
            QCOMPARE(iface->child(3)->text(QAccessible::Name), s->spoken(names.at(3)));
        } else {
            QCOMPARE(body.value("domains").toVariant().toStringList(), kept);
            // The entry that took the deleted one's place is current.
            QTRY_COMPARE(list->count(), kept.size());
            QCOMPARE(list->rowText(list->currentRow()), s->spoken(names.at(4)));
        }
    }

    // A reply equal to the one shown changes no row and paints nothing; one that switches a
    // row changes and repaints that row alone.
    void appsReplyTouchesOnlyWhatChanged_data()
    {
        QTest::addColumn<int>("switched"); // -1: the same reply again
        QTest::newRow("same reply") << -1;
        QTest::newRow("one row switched") << 3;
    }
    void appsReplyTouchesOnlyWhatChanged()
    {
        QFETCH(int, switched);
        const QStringList names = bypassNames(40);
        auto s = open(QStringLiteral("apps"), names);
        QuibList* list = s->list();
        // One app is on already, so that the headline above keeps its height.
        QStringList on{names.at(0)};
        write(*s, bypassApps(names, on));
        QTRY_VERIFY(!list->paintedRows().isEmpty());
        QCoreApplication::processEvents();
        const auto* group = gamesprobe::groupOf(list);
        QSignalSpy changed(group, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(group, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(group, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(group, &QAbstractItemModel::modelReset);
        QSignalSpy moved(group, &QAbstractItemModel::layoutChanged);
        const int updates = s->apps->model().rowUpdates();
        BypassPaintLog log(list);

        if (switched >= 0)
            on.append(names.at(switched));
        write(*s, bypassApps(names, on));
        QCoreApplication::processEvents();

        QCOMPARE(inserted.count() + removed.count() + reset.count() + moved.count(), 0);
        if (switched < 0) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(s->apps->model().rowUpdates(), updates);
            QCOMPARE(log.painted, QList<QRect>());
            return;
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), switched);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), switched);
        QCOMPARE(s->apps->model().rowUpdates(), updates + 1);
        QCOMPARE(list->rowText(switched), s->spoken(names.at(switched), true));
        QTRY_VERIFY(!log.painted.isEmpty());
        for (const QRect& r : std::as_const(log.painted))
            QVERIFY2(list->rowRect(switched).contains(r), qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                                                         .arg(r.x())
                                                                         .arg(r.y())
                                                                         .arg(r.width())
                                                                         .arg(r.height())));
    }

    // A search typed while a long reply is read on the worker: the reply's rows are shown
    // for the search as typed, a changed row with its new content.
    void appsSearchTypedWhileLongReplyIsRead()
    {
        QStringList names;
        for (int i = 0; i < 1500; ++i)
            names.append(QStringLiteral("app%1-").arg(i, 4, 10, QLatin1Char('0')) + QString(40, u'x'));
        QVERIFY(bypassApps(names).size() >= QuibListFeed::asideFrom);
        auto s = open(QStringLiteral("apps"), names);
        QuibList* list = s->list();

        // The reply switches the app searched for on; it waits for the worker.
        fake().on(Endpoints::appsWrite, Reply::json(bypassApps(names, {names.at(1)})));
        auto go = std::make_shared<QSemaphore>();
        QuibListFeed::detail::post([go] { go->acquire(); });
        s->apps->model().set(names.at(1), true);
        QTRY_COMPARE(fake().count(Endpoints::appsWrite), 1);
        QTRY_COMPARE(core().openExchanges(), 0);
        gamesprobe::search(*s->apps)->setText(QStringLiteral("app0001"));
        QCOMPARE(bypassRows(list), QStringList{s->spoken(names.at(1))});
        go->release();
        QTRY_COMPARE(s->apps->model().writesEnded(), 1);
        QCOMPARE(bypassRows(list), QStringList{s->spoken(names.at(1), true)});
        gamesprobe::search(*s->apps)->clear();
        QCOMPARE(list->count(), names.size());
        QCOMPARE(list->rowText(1), s->spoken(names.at(1), true));
        QCOMPARE(list->rowText(2), s->spoken(names.at(2)));
    }

    // A click flips a switch or removes an entry only on the switch or the delete button.
    // An app's name and note are drawn without the control characters and direction
    // overrides a service may put in them: an override would turn the rest of the row around.
    void appTextsDrawnDisplayable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Firefox") << QStringLiteral("Firefox");
        QTest::newRow("tab and line break")
            << QStringLiteral("Имя\tс\nпереносом") << QStringLiteral("Имя с переносом");
        QTest::newRow("bell") << QStringLiteral("Имя\u0007App") << QStringLiteral("ИмяApp");
        QTest::newRow("right-to-left override")
            << QStringLiteral("Плеер \u202Eреверс") << QStringLiteral("Плеер реверс");
        QTest::newRow("right-to-left name") << QStringLiteral("متصفح") << QStringLiteral("متصفح");
    }
    void appTextsDrawnDisplayable()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        DesktopApp app;
        app.name = name;
        app.note = name;
        QCOMPARE(AppsView::shownName(app), shown);
        const QString detail = AppsView::shownDetail(app);
        QVERIFY(!detail.contains(QChar(0x202E)) && !detail.contains(u'\t') && !detail.contains(QChar(0x07)));
    }

    void clicksActOnlyOnTheControl_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("apps") << "apps";
        QTest::newRow("split") << "split";
    }
    void clicksActOnlyOnTheControl()
    {
        QFETCH(QString, screen);
        auto s = open(screen, bypassNames(5));
        const QString path = s->apps ? QStringLiteral("/api/apps") : QStringLiteral("/api/split");
        fake().on("POST", path, Reply::json({}, 500));
        QuibList* list = s->list();
        const QRect control = s->apps ? s->apps->switchRect({list, 2}) : s->split->removeRect(2);
        QTest::mouseClick(list, Qt::LeftButton, {},
                          QPoint(list->rowRect(2).left() + 60, list->rowRect(2).center().y()));
        QCOMPARE(list->currentRow(), 2);
        QTest::qWait(0);
        QCOMPARE(fake().count("POST", path), 0);
        QTest::mouseClick(list, Qt::LeftButton, {}, control.center());
        QTRY_COMPARE(fake().count("POST", path), 1);
    }

    // A long entry wraps; its row grows so that no line is cut or laid over the kind
    // line or the next row, at each width.
    void longSplitEntryGrowsItsRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300;
        QTest::newRow("440") << 440;
        QTest::newRow("900") << 900;
    }
    void longSplitEntryGrowsItsRow()
    {
        QFETCH(int, width);
        const QString unbroken = QStringLiteral("a").repeated(200) + QStringLiteral(".example");
        const QString words =
            QStringLiteral("very long words in one entry that keep going ").repeated(4).trimmed();
        const QStringList names{QStringLiteral("short.example"), unbroken, words,
                                QStringLiteral("tail.example")};
        auto s = open(QStringLiteral("split"), names, QSize(width, 900));
        QuibList* list = s->split->parts().ownList;
        QCoreApplication::processEvents();
        const int oneLine = list->rowRect(0).height();
        QVERIFY(list->rowRect(1).height() > oneLine);
        for (int i = 0; i < names.size(); ++i) {
            const QRect row = list->rowRect(i);
            const QRect text = s->split->textRect(list, i);
            // The lines with the kind line under them lie inside the row.
            QVERIFY2(row.contains(text), qPrintable(QStringLiteral("row %1 at width %2").arg(i).arg(width)));
            QVERIFY(text.right() < s->split->removeRect(i).left());
            if (i + 1 < names.size())
                QCOMPARE(list->rowRect(i + 1).top(), row.bottom() + 1);
        }
        // The unbroken entry really takes several lines at this width.
        QVERIFY(s->split->textRect(list, 1).height() >=
                2 * QFontMetrics(QuibFont::body()).height() + QFontMetrics(QuibFont::caption()).height());
        s->shown->save(QStringLiteral("split-long-entry-%1").arg(width));
    }
};

QUIB_TEST_MAIN(TestBypassLists)
#include "tst_bypasslists.moc"
