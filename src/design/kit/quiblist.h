#pragma once
// A list of painted rows over a QAbstractItemModel, for lists whose length comes from
// the service. No widget per row: the list is as tall as its rows inside the screen's
// scroll column, and lays out, measures and paints only the rows in the visible part.
// A row's height is measured once per width and content; a changed row repaints alone.
// The keyboard moves a current row that survives updates (a persistent index); each row
// reads to assistive technology as a list item named by its text, with the list's actions.

#include "design/controls/quibglass.h"

#include "design/motion/quibanimatedvalue.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QAbstractScrollArea;
class QuibGlassSurface;

// How a row is drawn. Every call is about one row and must not touch others.
class QuibListRows
{
public:
    struct State
    {
        bool current = false; // the keyboard's row, ringed while the list has focus
        bool focused = false;
        bool first = false;
        bool hovered = false;
        // The action a mouse button is held on, inside its target; empty when none.
        QString pressed;
    };
    virtual ~QuibListRows() = default;
    // The row's height at `width`; the list keeps the answer until the row or width changes.
    virtual int height(const QModelIndex& index, int width) const = 0;
    // True when every row is as tall as the first: then one row is measured per width.
    virtual bool uniform() const { return false; }
    // True when a height costs nothing to ask (no text is laid out): then every row is
    // measured at once and the list's height is exact from the start.
    virtual bool cheap() const { return false; }
    virtual void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, State state) const = 0;
    // What a click at `pos` inside the row's `rect` runs: activation by default, one of the
    // row's own actions over a part that offers it, or nothing (empty: the row only
    // becomes current).
    virtual QString actionAt(const QModelIndex& index, const QRect& rect, const QPoint& pos) const;
};

class QuibList final : public QWidget
{
    Q_OBJECT
public:
    // What a row offers besides being activated; also what a screen reader lists.
    static inline const QString activateAction = QStringLiteral("Press");
    static inline const QString copyAction = QStringLiteral("Copy");
    // A row's identity, when the model gives one: the current row is found again by it
    // after a reset.
    static constexpr int keyRole = Qt::UserRole + 0x4b;
    // A row's own actions besides activation and copy (a QStringList), named as a screen
    // reader lists them; running one emits actionTriggered.
    static constexpr int actionsRole = Qt::UserRole + 0x4c;
    // A row that opens and closes (a bool: open now), read as expandable by a screen
    // reader; rows without it are plain.
    static constexpr int expandedRole = Qt::UserRole + 0x4d;
    // What a row is reads as its name (Qt::AccessibleTextRole, else the display text); what
    // changes on it as it goes (counters, times) belongs in Qt::AccessibleDescriptionRole,
    // which is never announced. A row with Qt::CheckStateRole reads as checkable.

    explicit QuibList(QWidget* parent = nullptr);
    ~QuibList() override;

    // Neither is owned.
    void setModel(QAbstractItemModel* model);
    void setRows(const QuibListRows* rows);
    QAbstractItemModel* model() const { return m_model; }

    // Room above the first row and below the last.
    void setPadding(int top, int bottom);
    // Draws a glass card under the rows (only its visible part is ever painted).
    void setCard(double radius, QuibGlass glass = {});
    // Copy is offered (Ctrl+C, and as an action) when set; activation always is.
    void setCopyable(bool copyable) { m_copyable = copyable; }
    // A list whose rows do nothing of their own when activated: Return and Space pass on
    // and the reader is offered no press; only the rows' own actions act.
    void setActivatable(bool activatable) { m_activatable = activatable; }
    bool activatable() const { return m_activatable; }
    // Rows that a change brings or takes away grow and shrink along `timing` instead of
    // appearing at once, for the changes that follow animateNextChange() (one reply's worth
    // of insertions and removals, until the event loop turns). Reduced motion, a hidden
    // list and a change of many rows jump.
    void setRowMotion(std::optional<QuibTiming> timing) { m_motionTiming = std::move(timing); }
    void animateNextChange();
    bool animating() const { return m_motion.animating(); }

    int count() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // In this widget's coordinates, as laid out now.
    QRect rowRect(int row) const;
    int rowAt(int y) const;
    // The rows that the last paint drew.
    QList<int> paintedRows() const { return m_painted; }
    // What the row reads as: the model's accessible text, else its display text.
    QString rowText(int row) const;
    // The row's own actions, as the model names them.
    QStringList rowActions(int row) const;
    // Rows measured since the list was made (each measure of a row at a width counts).
    int measured() const { return m_measured; }

    // Runs a row's action as the keyboard or a screen reader would.
    void trigger(int row, const QString& action);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    // Its current row, where a scroll area bringing the list into view looks.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void activated(int row);
    void copyRequested(int row);
    void actionTriggered(int row, const QString& action);
    void currentRowChanged(int row);

protected:
    void paintRows(QPaintEvent* event);
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    void aboutToReset();
    void reset();
    // Heights changed: the list's size and card are brought up to date once, later, and
    // only then is it repainted.
    void settleHeights();
    void layOutAround();
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void rowsMoved(const QModelIndex&, int first, int last, const QModelIndex&, int to);
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void layoutChanged();

    int rowHeight(int row) const;
    int estimate() const;
    void measure(int row) const;
    // Measures the unmeasured rows from `top` down to `bottom` (widget coordinates).
    void measureWindow(int top, int bottom) const;
    const std::vector<int>& tops() const;
    int contentHeight() const;
    void heightsChanged();
    // The part of this list the scroll area shows.
    QRect visibleWindow() const;
    void findScrollArea();
    void placeCard();
    void scrollToRow(int row);
    void notifyFocus();
    // Tells the reader what changed on the current row: its name, checked or open state.
    void notifyCurrentChanges();
    struct Spoken
    {
        QString name;
        QVariant checked, expanded;
        bool operator==(const Spoken&) const = default;
    };
    Spoken spoken(int row) const;
    // The action a press at `pos` aims at, or empty.
    QString pressTarget(int row, const QPoint& pos) const;
    void setPressed(const QString& action);
    // Row motion: the part of the list that moves is repainted each frame.
    void startMotion(int fromTop);
    void motionFrame();
    void stopMotion();
    // The height a row takes in the list now (less than its own while it grows or shrinks).
    int shownHeight(int row) const;
    // Keeps the items of rows a screen reader has met in step with the model: `to` gives
    // an old row's new place (-1: gone); null drops them all.
    void moveAccessibleRows(const std::function<int(int)>& to);

    QPointer<QAbstractItemModel> m_model;
    const QuibListRows* m_rows = nullptr;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_viewport; // m_area's, kept apart for the event filter
    // The card lies under the canvas, which paints the rows over it.
    QuibGlassSurface* m_card = nullptr;
    QWidget* m_canvas;
    bool m_wantCard = false;
    QuibGlass m_glass;
    double m_cardRadius = 0;
    int m_padTop = 0, m_padBottom = 0;
    bool m_copyable = false;
    bool m_activatable = true;
    // The held press: its row and the action it aims at; armed while the pointer stays on it.
    QPersistentModelIndex m_press;
    QString m_pressAction;
    bool m_pressArmed = false;
    // The current row was removed: the row now in its place (or the one before) takes over.
    int m_refocus = -1;
    Spoken m_spoken; // what the reader was last told of the current row
    std::optional<QuibTiming> m_motionTiming;
    bool m_motionWanted = false;
    QuibAnimatedValue m_motion{1.0};
    // While rows grow: the rows [m_growFirst, m_growLast] at m_motion's share of their
    // height. While rows shrink: a gap before row m_gapBefore, closing as m_motion rises.
    int m_growFirst = -1, m_growLast = -1;
    int m_gapBefore = -1, m_gapHeight = 0;
    mutable int m_gapNow = 0;
    int m_closing = 0; // the height of rows about to go that will close as a gap
    bool canAnimate(int rows) const;
    int m_motionTop = 0;
    bool motionActive() const { return m_growFirst >= 0 || m_gapBefore >= 0; }
    QPersistentModelIndex m_current;
    int m_hover = -1;
    bool m_ring = false; // the focus ring shows only for the keyboard
    // Per row: the height at m_width, or -1 until measured. A uniform list keeps m_uniform.
    mutable std::vector<int> m_heights;
    mutable int m_uniform = -1;
    mutable int m_width = -1;
    mutable std::vector<int> m_tops; // n + 1 offsets from the first row's top
    mutable bool m_topsDirty = true;
    mutable int m_measured = 0;
    int m_lastHeight = 0;
    bool m_settlePending = false;
    QString m_currentKey;     // across a reset
    int m_currentBefore = -1; // the current row before a reset
    QList<int> m_painted;
    friend class QuibListAccessible;
    friend class QuibListCanvas;
    friend class QuibListItemAccessible;
};
