#pragma once
// A row of controls side by side while they fit, one under the other when the window is
// too narrow for that, so none of them is cut. It places its controls itself: a layout's
// own height-for-width would stand in for the row's. Its contents margins pad it on
// every side in either shape.

#include <QList>
#include <QPointer>
#include <QWidget>

class FitRow final : public QWidget
{
    Q_OBJECT
public:
    struct Cell
    {
        // Side by side, what is left over goes to the controls with a stretch, in its proportion.
        int stretch = 0;
        // Without one the control fills its place; with one it keeps its size hint there.
        Qt::Alignment alignment = {};
        // The narrowest the control may get and still stand beside the others (a text that
        // wraps); by default its preferred width.
        int least = -1;
    };

    explicit FitRow(int spacing, QWidget* parent = nullptr);
    void addWidget(QWidget* widget, int stretch = 0);
    void addWidget(QWidget* widget, const Cell& cell);
    bool stacked() const { return m_stacked; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item
    {
        QPointer<QWidget> widget;
        Cell cell;
        int preferred() const;
        int least() const;
    };
    QList<Item> shown() const;
    int spacingOf(const QList<Item>& list) const;
    // Inside the margins.
    bool fits(const QList<Item>& list, int inner) const;
    QList<int> sideBySideWidths(const QList<Item>& list, int inner) const;
    int innerHeight(const QList<Item>& list, int inner) const;
    static int heightAt(const QWidget* w, int width);
    void put(const Item& item, const QRect& cell);
    void place();

    QList<Item> m_items;
    int m_spacing;
    bool m_stacked = false;
};
