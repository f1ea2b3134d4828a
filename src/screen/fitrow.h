#pragma once
// A row of controls side by side while they fit at their preferred widths, one under
// the other when the window is too narrow for that, so none of them is cut.

#include <QWidget>

class QBoxLayout;

class FitRow : public QWidget
{
    Q_OBJECT
public:
    explicit FitRow(int spacing, QWidget* parent = nullptr);
    void addWidget(QWidget* widget, int stretch = 0);
    bool stacked() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QWidget*> shown() const;
    bool fits(int width) const;

    QBoxLayout* m_box;
    int m_spacing;
};
