// Rows that hold controls in a long scrolled list: only the rows near the visible part
// have widgets, each at its row's place; a kept key keeps its widget through a new list;
// the focused row stays however far it goes, and when its row leaves the focus goes to
// the row that took its place; Tab meets the rows in the order shown.

#include "common/testmain.h"
#include "design/kit/controlrows.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int cellHeight = 20, cellGap = 4, cellStep = cellHeight + cellGap, portHeight = 200,
              cellWidth = 300;

// A screen with a button above a scrolled list. Rows are buttons named by their key; a key
// starting with "~" is a row without a control (a label).
struct ListScreen
{
    QWidget screen;
    QPushButton* above = new QPushButton(QStringLiteral("above"));
    QScrollArea* scroll = new QScrollArea;
    QWidget* room = new QWidget;
    ControlRows* rows = nullptr;
    QStringList keys;
    int builds = 0;
    QStringList updated;

    explicit ListScreen(ControlRows::Look look)
    {
        above->setObjectName(QStringLiteral("above"));
        auto* column = new QVBoxLayout(&screen);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(above);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedSize(cellWidth + 40, portHeight);
        scroll->setWidget(room);
        column->addWidget(scroll);
        column->addStretch(1);
        ControlRows::Source source;
        source.key = [this](qsizetype i) { return keys.at(i); };
        source.build = [this](qsizetype i) -> QWidget* {
            ++builds;
            QWidget* row = keys.at(i).startsWith(u'~') ? static_cast<QWidget*>(new QLabel(keys.at(i)))
                                                       : new QPushButton(keys.at(i));
            row->setObjectName(keys.at(i));
            return row;
        };
        source.update = [this](QWidget*, qsizetype i) { updated.append(keys.at(i)); };
        source.control = [](QWidget* row) -> QWidget* { return qobject_cast<QPushButton*>(row); };
        source.separator = [] {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("separator"));
            return line;
        };
        look.gap = cellGap;
        rows = new ControlRows(&screen, scroll, room, std::move(source), look, &screen);
        rows->setChainAfter(above);
    }

    [[nodiscard]] bool show()
    {
        screen.resize(cellWidth + 40, portHeight + 100);
        screen.show();
        QApplication::setActiveWindow(&screen);
        return QTest::qWaitForWindowActive(&screen);
    }

    void setKeys(QStringList next)
    {
        keys = std::move(next);
        rows->setRows(keys.size(), cellHeight);
        room->resize(cellWidth, int(rows->height()));
        rows->setArea({}, cellWidth);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void scrollTo(int y)
    {
        scroll->verticalScrollBar()->setValue(y);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rows with widgets, top to bottom, each checked to sit at its key's place.
    QStringList built() const
    {
        QMap<int, QString> at;
        for (QWidget* w : room->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden() || w->objectName() == u"separator")
                continue;
            const qsizetype index = keys.indexOf(w->objectName());
            if (index < 0 || w->geometry() != QRect(0, int(index) * cellStep, cellWidth, cellHeight))
                at.insert(-1 - at.size(), QStringLiteral("misplaced ") + w->objectName());
            else
                at.insert(w->y(), w->objectName());
        }
        return at.values();
    }

    QWidget* row(const QString& key) const { return room->findChild<QWidget*>(key); }
};

QStringList rowKeys(int count, bool reversed = false)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("k%1").arg(reversed ? count - 1 - i : i, 4, 10, QChar(u'0')));
    return keys;
}

// The keys of rows first..last of a numbered list.
QStringList keySpan(int first, int last)
{
    return rowKeys(10000).mid(first, last - first + 1);
}

} // namespace

class TestControlRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With a near band of 100 px (so a screen's height, 200 px, each way) the rows built are
    // those in [scroll - 200, scroll + 400]; a short list keeps what it built, or is built whole.
    void buildsTheRowsNearTheScreen_data()
    {
        QTest::addColumn<qsizetype>("whole");
        QTest::addColumn<qsizetype>("kept");
        QTest::addColumn<QStringList>("atStart");
        QTest::addColumn<QStringList>("atRow500");
        QTest::newRow("long list") << qsizetype(0) << qsizetype(0) << keySpan(0, 16)
                                   << keySpan((500 * cellStep - 200) / cellStep,
                                              (500 * cellStep + 400) / cellStep);
        QTest::newRow("kept once built")
            << qsizetype(0) << qsizetype(1000) << keySpan(0, 16)
            << keySpan(0, 16) + keySpan((500 * cellStep - 200) / cellStep, (500 * cellStep + 400) / cellStep);
        QTest::newRow("built whole") << qsizetype(1000) << qsizetype(1000) << keySpan(0, 999)
                                     << keySpan(0, 999);
    }
    void buildsTheRowsNearTheScreen()
    {
        QFETCH(qsizetype, whole);
        QFETCH(qsizetype, kept);
        QFETCH(QStringList, atStart);
        QFETCH(QStringList, atRow500);
        ControlRows::Look look;
        look.near = 100;
        look.whole = whole;
        look.kept = kept;
        ListScreen f(look);
        QVERIFY(f.show());
        f.setKeys(rowKeys(1000));
        QCOMPARE(f.built(), atStart);
        QCOMPARE(f.builds, atStart.size());
        f.scrollTo(500 * cellStep);
        QCOMPARE(f.built(), atRow500);
        QCOMPARE(f.rows->built().size(), atRow500.size());
        // Only the rows that came near were built on the way.
        QStringList both = atStart + atRow500;
        both.removeDuplicates();
        QCOMPARE(f.builds, both.size());
    }

    // A new list keeps the widget of every key still in it (brought up to date at its new
    // place), builds the new keys' and lets the rest go; the separators stand between rows,
    // and Tab meets the rows in their new order.
    void keysKeepTheirWidgets()
    {
        ListScreen f(ControlRows::Look{});
        QVERIFY(f.show());
        f.setKeys({"a", "b", "c", "d", "e"});
        const QPointer<QWidget> a = f.row("a"), b = f.row("b"), c = f.row("c"), e = f.row("e");
        QVERIFY(a && b && c && e);
        f.setKeys({"e", "a", "x", "c"});
        QCOMPARE(f.built(), (QStringList{"e", "a", "x", "c"}));
        QCOMPARE(f.row("e"), e.data());
        QCOMPARE(f.row("a"), a.data());
        QCOMPARE(f.row("c"), c.data());
        QVERIFY(!b);
        QCOMPARE(f.updated, (QStringList{"e", "a", "c"}));
        QCOMPARE(f.builds, 6);

        QList<QRect> separators;
        for (QWidget* w : f.room->findChildren<QWidget*>(QStringLiteral("separator")))
            if (!w->isHidden())
                separators.append(w->geometry());
        std::sort(separators.begin(), separators.end(),
                  [](const QRect& l, const QRect& r) { return l.y() < r.y(); });
        QCOMPARE(separators, (QList<QRect>{QRect(0, cellStep - cellGap, cellWidth, cellGap),
                                           QRect(0, 2 * cellStep - cellGap, cellWidth, cellGap),
                                           QRect(0, 3 * cellStep - cellGap, cellWidth, cellGap)}));

        QStringList tab;
        f.above->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            tab.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(tab, (QStringList{"e", "a", "x", "c"}));
    }

    // Where the focus is after a new list: on its row while the key stays (however far it
    // went), else on the row that took its place (the one before at the end), passing rows
    // without a control, else on the screen's first control.
    void focusAfterANewList_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kept") << QStringList{"a", "b", "c"} << "b" << QStringList{"c", "b", "a"} << "b";
        QTest::newRow("the next takes its place")
            << QStringList{"a", "b", "c"} << "b" << QStringList{"a", "c"} << "c";
        QTest::newRow("the last left: the one before")
            << QStringList{"a", "b", "c"} << "c" << QStringList{"a", "b"} << "b";
        QTest::newRow("a row without a control passes it on")
            << QStringList{"a", "b", "~m", "d"} << "b" << QStringList{"a", "~m", "d"} << "d";
        QTest::newRow("and back when nothing follows")
            << QStringList{"a", "~m", "b"} << "b" << QStringList{"a", "~m"} << "a";
        QTest::newRow("no control left: the screen's first")
            << QStringList{"~m", "a"} << "a" << QStringList{"~m"} << "above";
        QTest::newRow("far in a long list") << rowKeys(1000) << "k0005" << rowKeys(1000, true) << "k0005";
    }
    void focusAfterANewList()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, focused);
        QFETCH(QStringList, after);
        QFETCH(QString, expected);
        ControlRows::Look look;
        look.near = 100;
        ListScreen f(look);
        QVERIFY(f.show());
        f.setKeys(before);
        const QPointer<QWidget> was = f.row(focused);
        was->setFocus(Qt::TabFocusReason);
        f.setKeys(after);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), expected);
        if (expected == focused) {
            QCOMPARE(focus, was.data());
            QCOMPARE(focus->geometry(),
                     QRect(0, int(after.indexOf(focused)) * cellStep, cellWidth, cellHeight));
        } else {
            QVERIFY(!was);
        }
    }

    // Scrolling a long list lets far rows go, but not the one with the focus; coming back
    // finds it in its place, not built twice.
    void theFocusedRowStaysWhileScrolled()
    {
        ControlRows::Look look;
        look.near = 100;
        ListScreen f(look);
        QVERIFY(f.show());
        f.setKeys(rowKeys(1000));
        const QPointer<QWidget> focused = f.row("k0003");
        focused->setFocus(Qt::TabFocusReason);
        f.scrollTo(500 * cellStep);
        QVERIFY(focused);
        QCOMPARE(QApplication::focusWidget(), focused.data());
        QCOMPARE(f.built().first(), QStringLiteral("k0003"));
        QCOMPARE(f.rows->built().size(),
                 keySpan((500 * cellStep - 200) / cellStep, (500 * cellStep + 400) / cellStep).size() + 1);
        f.scrollTo(0);
        QCOMPARE(f.built(), keySpan(0, 16));
        QCOMPARE(f.row("k0003"), focused.data());
    }
};

QUIB_TEST_MAIN(TestControlRows)
#include "tst_controlrows.moc"
