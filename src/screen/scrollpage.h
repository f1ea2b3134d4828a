#pragma once
// The page inside a screen's scroll area.

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

class QScrollArea;

// A resizable QScrollArea makes its page no lower than the page's minimum size hint, and
// a column of wrapped texts reports that minimum at its narrowest width: far taller than
// the column at the viewport's width, so empty space was left under the last block. A
// page whose layout trades height for width asks only for its minimum width; the scroll
// area then takes the height from heightForWidth at the width it gives the page.
// The page paints nothing of its own and its blocks keep their place when it grows or
// shrinks, so a new height repaints only what was added or uncovered, not every block.
class ScrollPage final : public QWidget
{
public:
    explicit ScrollPage(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
};

// A page's column of blocks, kept at the top when the page is taller than they are. A
// layout aligned to the top gives its blocks no more height than its size hint, which
// is measured at the blocks' preferred width; a text wrapped narrower needs more and was
// cut. This column takes the height its blocks need at the width they get. Its blocks
// take no vertical alignment: Qt caps an aligned block at 524,287 px, and a long painted
// list is taller than that.
class TopColumn final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect& rect) override;
};

// The same for a row: a column of no more than its maximum width, centred in a wider
// page, kept at the top as tall as it needs however tall that is.
class TopRow final : public QHBoxLayout
{
public:
    using QHBoxLayout::QHBoxLayout;
    void setGeometry(const QRect& rect) override;
};

// The scroll area of a screen: vertical only, frameless, the backdrop showing through, and
// no Tab stop of its own (the keyboard goes from control to control and the area follows).
QScrollArea* screenScroll(QWidget* parent = nullptr);
