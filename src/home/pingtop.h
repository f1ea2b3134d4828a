#pragma once
// "Быстрее всего сейчас": after a ping test, the three fastest server groups; a click
// on a row selects that group. Absent while a test runs or when no group answered.
#include "core/profiles.h"
#include "design/motion/quibanimatedvalue.h"
#include "platform/accessibility.h"

#include <QList>
#include <QWidget>
#include <array>

class AppModel;

struct PingTopLook
{
    double radius = 22, bottomExtra = 4;
    double headerPadX = 16, headerTop = 12, headerBottom = 6;
    double rowPadX = 16, rowPadY = 10, rowSpacing = 12, flagBox = 30, flagSize = 18;
    double dividerInset = 56, dividerOpacity = 0.5, check = 18;
    double rise = 10, riseResponse = 0.4, riseDelay = 0.08, riseStagger = 0.06;
    int rows = 3;
};

class PingTop final : public QWidget
{
    Q_OBJECT
public:
    struct Item
    {
        QString id;
        ProbeResult r;
        bool operator==(const Item&) const = default;
    };

    explicit PingTop(AppModel& model, QWidget* parent = nullptr);

    QList<Item> best() const;
    // Whether the block has anything to show now.
    bool present() const;
    // "отвечают 5 из 9", looked up.
    QString countText() const;
    // What a click on row i does.
    void choose(int row);
    // The row's rectangle, for clicks.
    QRectF rowRect(int row) const;
    double rowOpacity(int row) const { return m_rise[std::size_t(row)].value(); }
    // The header's two texts, then one button per row.
    QList<Accessibility::Item> accessibleItems() const;
    // The row that has keyboard focus, or -1.
    int focusedRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void setFocusRow(int row);
    double headerHeight() const;
    double rowHeight() const;

    AppModel& m_model;
    PingTopLook m_look;
    bool m_shown = false;
    std::array<QuibAnimatedValue, 3> m_rise;
    int m_focusRow = 0;
    bool m_keyboardFocus = false;
};
