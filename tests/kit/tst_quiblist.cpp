// The painted list: rows follow the model through inserts, removals, moves and changes;
// only the rows in view are measured and painted; the current row and the scroll
// position survive updates; each row reads as a list item with its actions.

#include "common/testmain.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblisttext.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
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
    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State) const override
    {
        p.drawText(rect, index.data().toString());
    }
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
            QCOMPARE(s.list->rowAt(r.center().y()), i);
            y += r.height();
        }
        QCOMPARE(s.list->height(), y);
        QCOMPARE(s.list->paintedRows().size(), s.list->count());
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
                const QByteArray where = QByteArray(boxed ? " in a block" : "") + " of " + QByteArray::number(rows);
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

    // A reset keeps the current row where the model's keys say it went.
    void currentRowFoundAgainAfterReset()
    {
        Shown s(numbered(200));
        s.list->setCurrentRow(100);
        QStringList reversed = numbered(200);
        std::reverse(reversed.begin(), reversed.end());
        s.model.setStringList(reversed);
        s.settle();
        QCOMPARE(s.list->rowText(s.list->currentRow()), QStringLiteral("row 100"));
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
