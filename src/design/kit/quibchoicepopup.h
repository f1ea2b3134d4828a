#pragma once
// The popover list of a QuibChoice: the heading, then one row per option with a check
// mark and a tinted plate on the current one. A layer over its anchor's window, it
// scrolls past its height limit, keeps the keyboard while open and closes on a click
// outside (or the window losing the focus) without picking anything.

#include "design/kit/quibchoice.h"

#include <QWidget>

class QPainterPath;
class QScrollArea;

class QuibChoicePopup final : public QWidget
{
    Q_OBJECT
public:
    QuibChoicePopup(const QString& title, const QString& value, const QList<QuibChoiceOption>& options,
                    QWidget* anchor);

    // Shows the list under the anchor's bounds (above them when there is no room below),
    // inside the anchor's window.
    void popUp();
    // Each row's rectangle in the list's own coordinates, in option order.
    QList<QRect> rowRects() const;
    // Clicks the row of the option at `index`.
    void choose(int index);

    struct Parts
    {
        QScrollArea* scroll = nullptr;
        // The rows, the scroll area's widget.
        QWidget* list = nullptr;
    };
    const Parts& parts() const { return m_parts; }

Q_SIGNALS:
    void picked(const QString& key);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The panel with its arrow, in the list's own coordinates.
    QPainterPath shape() const;

    QuibChoiceLook m_look;
    QPointer<QWidget> m_anchor;
    Parts m_parts;
    bool m_arrowUp = true;
    int m_arrowX = 0;
};
