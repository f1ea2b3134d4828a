#pragma once
// How a QuibList reads to assistive technology: a list of named items, one per row, with
// press/copy actions and the row's own. A reader's item for a row is kept and moves with
// its row through model changes, so a reader keeps its place across polls.

#include <QAccessibleWidget>
#include <QHash>

#include <functional>

class QuibList;

class QuibListAccessible final : public QAccessibleWidget
{
public:
    explicit QuibListAccessible(QuibList* list);
    ~QuibListAccessible() override;

    // Makes every QuibList read through this class; harmless to call again.
    static void installFactory();

    QuibList* list() const;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Rows come and go with the model: a row that stays keeps its item (a reader holding
    // it still reads that row), moved to the row's new place; `to` gives the new place of
    // an old one, or -1 for a row that is gone. Gone rows' items go.
    void move(const std::function<int(int)>& to);
    // Lets go of every row's item.
    void drop();

private:
    mutable QHash<int, QAccessible::Id> m_items;
};
