#pragma once
// The rows of a long scrolled list that hold real controls (a row that is a button, a row
// with buttons of its own), where a painted QuibList will not do. The screen says what a
// row is: its key, its height, how to build its widget and bring a kept one up to date.
// ControlRows keeps widgets only for the rows near the visible part (a screen's height
// more each way), places them at their row's place in the room the screen keeps for the
// list, keeps a row with the keyboard focus however far it scrolls and through a new
// list, hands the focus on when its row leaves, and chains the rows' controls for Tab
// in the order shown. Nothing here runs a pass over the whole list: a long list costs
// what is near the screen (a list of rows of their own heights costs one pass over its
// heights when it changes). A screen may have the rows read as the items of one list: a
// reader then counts every row, built or not, and a row not built reads as what the
// screen says of it.

#include "platform/accessibility.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QScrollArea;
class QWidget;

class ControlRows final : public QObject
{
    Q_OBJECT
public:
    struct Look
    {
        // Rows are built this far beyond the visible part, at least `near` pixels.
        int near = 600;
        // A list of up to `whole` rows is built whole; in a list of up to `kept` rows a row
        // once built stays until its key leaves the list. Longer lists let far rows go.
        qsizetype whole = 0, kept = 0;
        // The room between two rows, where a `separator` goes when the screen gives one.
        int gap = 0;
    };

    struct Source
    {
        // The row at `index`: a row whose key stays keeps its widget. Keys are unique.
        std::function<QString(qsizetype index)> key;
        // A new widget for the row at `index` (ControlRows parents and places it).
        std::function<QWidget*(qsizetype index)> build;
        // Brings a kept row's widget up to date with the row now at `index`; none: a kept
        // row stays as it is (its key says all it shows).
        std::function<void(QWidget* widget, qsizetype index)> update;
        // The control of a row's widget that Tab stops at, null for a row without one; none:
        // the widget itself.
        std::function<QWidget*(QWidget* widget)> control;
        // A widget for the gap above every row but the first; none: the gap stays empty.
        std::function<QWidget*()> separator;
        // What the row at `index` reads as while it has no widget (its rectangle is the
        // list's to give); for a list read as one (readAsList).
        std::function<Accessibility::Item(qsizetype index)> item;
    };

    // A built row.
    struct Built
    {
        qsizetype index = 0;
        QString key;
        QWidget* widget = nullptr;
        QWidget* separator = nullptr; // above the row; null until it has one
    };

    // The rows are children of `room`, a widget `scroll` scrolls (its widget, or inside
    // it). `screen` is where the focus lands when its row leaves and no row can take it.
    ControlRows(QWidget* screen, QScrollArea* scroll, QWidget* room, Source source, Look look,
                QObject* parent = nullptr);
    ~ControlRows() override;

    // A new list of `count` rows alike in height.
    void setRows(qsizetype count, int height);
    // A new list, each row as tall as it says.
    void setRows(QList<int> heights);
    // Where the list's first row starts in the room, and the rows' width.
    void setArea(QPoint origin, int width);
    // Builds and places the rows near the visible part now and lets far ones go; ControlRows
    // calls it itself as the list scrolls or the viewport resizes, the screen when the room
    // moves in the page.
    void place();
    // Tab comes to the first row's control from this one (none: from what precedes it).
    void setChainAfter(QWidget* before);
    // `room` reads as a list named `name`: its items are the `head` widgets (children of
    // the room the screen places before the rows) and then every row, a built one as its
    // widget, the others as Source::item says.
    void readAsList(std::function<QString()> name, QList<QWidget*> head = {});

    qsizetype count() const { return m_count; }
    // The list's height, its gaps included.
    qint64 height() const;
    // The rows that have widgets, in list order.
    const QList<Built>& built() const { return m_built; }
    // The widget of the row at `index`, built in its place if it has none (the focus is
    // going to it, or a test looks at it); null out of range.
    QWidget* widget(qsizetype index);
    // Every row's widget in list order, building the ones missing: for inspection.
    QList<QWidget*> widgets();

    // For the reader's list: the widget of the row at `index` if it is built, else null
    // (nothing is built); the row of a built widget, else -1; where a row is, in the room.
    QWidget* builtWidget(qsizetype index) const;
    qsizetype indexOfBuilt(const QWidget* widget) const;
    QRect rowRect(qsizetype index) const;
    // The list's reader element for the row at `index` while it has no widget.
    QAccessibleInterface* rowItem(qsizetype index) const;
    const QList<QWidget*>& listHead() const { return m_head; }
    QString listName() const { return m_listName ? m_listName() : QString(); }
    Accessibility::Item itemOf(qsizetype index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the rows of the new list from the built ones by key, hands the focus on from a
    // row that leaves and lets the rest go.
    void rebuild();
    // Places the rows; with `letGo`, a long list lets its far rows go. A place() asked for
    // meanwhile (a row shown makes its parent's layout run, which may move the room) runs
    // again after it.
    void placeNow(bool letGo);
    void placeOnce(bool letGo);
    // Runs `work` (which builds rows) with place() held off until it is done.
    void held(const std::function<void()>& work);
    std::pair<qsizetype, qsizetype> band() const;
    qint64 top(qsizetype index) const;
    int rowHeight(qsizetype index) const;
    // Builds the rows [first, last] that have no widget, keeping m_built in order.
    void ensure(qsizetype first, qsizetype last);
    void position(Built& row);
    void chain();
    void drop(Built& row);
    QWidget* controlOf(QWidget* widget) const;
    // The control that takes the focus from the row that was at `index` and has left.
    QWidget* successor(qsizetype index, QWidget* gone);

    QWidget* m_screen;
    QScrollArea* m_scroll;
    // Kept apart: while the scroll area is being destroyed its viewport still sends events
    // here, and the half-destroyed area must not be asked for it.
    QWidget* m_viewport;
    QWidget* m_room;
    Source m_source;
    Look m_look;
    QWidget* m_chainAfter = nullptr;

    qsizetype m_count = 0;
    int m_height = 0;     // rows alike: each one's height
    QList<int> m_heights; // rows of their own heights: each one's
    QList<qint64> m_tops; // and where each starts
    QPoint m_origin;
    int m_width = 0;

    QList<Built> m_built;
    bool m_busy = false, m_again = false;
    // The widgets in the order Tab has them, as last chained.
    QList<QPointer<QWidget>> m_chained;
    // Read as a list: its name, the items before the rows, and the reader's elements made
    // for rows without widgets, by index (let go with the list they were made for).
    std::function<QString()> m_listName;
    QList<QWidget*> m_head;
    mutable QHash<qsizetype, QAccessible::Id> m_items;
    void dropItems();
};
