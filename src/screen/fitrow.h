#pragma once
// A row of controls side by side while they fit at their preferred widths, one under
// the other when the window is too narrow for that, so none of them is cut. It places
// its controls itself: a layout's own height-for-width would stand in for the row's.

#include <QList>
#include <QPointer>
#include <QWidget>

class FitRow final : public QWidget
{
    Q_OBJECT
public:
    explicit FitRow(int spacing, QWidget* parent = nullptr);
    // Side by side, what is left over goes to the controls with a stretch, in its proportion.
    void addWidget(QWidget* widget, int stretch = 0);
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
        int stretch;
    };
    QList<Item> shown() const;
    bool fits(int width) const;
    static int heightAt(const QWidget* w, int width);
    void place();

    QList<Item> m_items;
    int m_spacing;
    bool m_stacked = false;
};
