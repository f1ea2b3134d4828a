#include "quibchoicepopup.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/inputmodality.h"
#include "design/kit/popupplacement.h"
#include "platform/accessibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The heading and the option rows, painted in one widget.
class ChoiceList final : public QWidget
{
public:
    ChoiceList(QString title, QString value, QList<QuibChoiceOption> options, const QuibChoiceLook& look,
               std::function<void(int)> chosen, std::function<void()> dismiss)
        : m_title(std::move(title)), m_value(std::move(value)), m_options(std::move(options)), m_look(look),
          m_chosen(std::move(chosen)), m_dismiss(std::move(dismiss))
    {
        QuibTheme::follow(this);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        layoutRows();
        for (int i = 0; i < m_options.size(); ++i)
            if (m_options[i].key == m_value)
                m_focused = i;
        // A list named by its heading. Options to choose from are its items, the current one
        // checked and selected; a menu of actions (no current value) has buttons.
        Accessibility::Description a11y;
        a11y.role = QAccessible::List;
        a11y.name = [this] { return L(m_title); };
        a11y.items = [this] {
            const bool choosing = !m_value.isEmpty();
            QList<Accessibility::Item> items;
            for (int i = 0; i < m_options.size(); ++i) {
                const bool current = m_options[i].key == m_value;
                Accessibility::Item item{.role = choosing ? QAccessible::ListItem : QAccessible::Button,
                                         .name = L(m_options[i].label),
                                         .selected = current,
                                         .focused = i == m_focused,
                                         .rect = m_rows.value(i),
                                         .checked = choosing ? std::optional(current) : std::nullopt};
                items.append(item);
            }
            return items;
        };
        a11y.pressItem = [this](int i) { choose(i); };
        Accessibility::describe(this, a11y);
    }

    const QList<QRect>& rows() const { return m_rows; }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return {0, m_size.height()}; }

    void choose(int index)
    {
        if (index >= 0 && index < m_options.size())
            m_chosen(index);
    }

    int focusedRow() const { return m_focused; }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const int n = int(m_options.size());
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Backtab:
            moveFocus(n ? (m_focused + n - 1) % n : 0);
            return;
        case Qt::Key_Down:
        case Qt::Key_Tab:
            moveFocus(n ? (m_focused + 1) % n : 0);
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(m_focused);
            return;
        case Qt::Key_Escape:
            m_dismiss();
            return;
        default:
            QWidget::keyPressEvent(e);
        }
    }

    bool event(QEvent* e) override
    {
        // While the list is open its keys are its own: the window's shortcuts wait.
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }

    // Tab and Backtab move among the options (keyPressEvent), never out of the list.
    bool focusNextPrevChild(bool) override { return false; }

    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        // The list's own focus event comes after this one: the option's is told after it,
        // so a reader ends on the option (the current one when the list opens).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus())
                    Accessibility::itemFocused(this, m_focused);
            },
            Qt::QueuedConnection);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].contains(e->position().toPoint())) {
                choose(i);
                return;
            }
    }

    // A window narrower than the list squeezes it: the rows follow, their labels shortened.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (width() != m_size.width())
            layoutRows(width());
    }

    void paintEvent(QPaintEvent*) override
    {
        const QuibPalette& pal = QuibTheme::shared().palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(QuibFont::caption(QFont::DemiBold));
        p.setPen(pal.hint);
        p.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(L(m_title), Qt::ElideRight, m_titleRect.width()));
        const QuibGlyph check(QStringLiteral("checkmark"), QuibFont::caption().pointSizeF() / 0.75);
        for (int i = 0; i < m_rows.size(); ++i) {
            const QRectF r = m_rows[i];
            const bool current = m_options[i].key == m_value;
            if (current) {
                QColor fill = pal.brand;
                fill.setAlphaF(float(m_look.currentFill));
                QPainterPath plate;
                plate.addRoundedRect(r, m_look.rowRadius, m_look.rowRadius);
                p.fillPath(plate, fill);
            }
            const QRectF inner = r.adjusted(m_look.rowPadX, m_look.rowPadY, -m_look.rowPadX, -m_look.rowPadY);
            p.setFont(QuibFont::body());
            p.setPen(pal.text);
            const double room = inner.width() - (current ? check.naturalSize().width() + m_look.rowGap : 0);
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(L(m_options[i].label), Qt::ElideRight, int(room)));
            if (i == m_focused && hasFocus())
                QuibPlainButton::paintFocusRing(p, r);
            if (current) {
                const QSizeF gs = check.naturalSize();
                check.paint(p,
                            QRectF(inner.right() - gs.width(), inner.center().y() - gs.height() / 2,
                                   gs.width(), gs.height()),
                            pal.brand);
            }
        }
    }

private:
    void moveFocus(int row)
    {
        m_focused = row;
        if (auto* scroll =
                qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
            scroll->ensureVisible(m_rows.value(row).center().x(), m_rows.value(row).center().y(), 0,
                                  m_rows.value(row).height());
        Accessibility::itemFocused(this, row);
        update();
    }

    // Lays the rows out at `width`, or at the list's natural width when none is given.
    void layoutRows(int width = 0)
    {
        const QFontMetricsF title(QuibFont::caption(QFont::DemiBold));
        const QFontMetricsF body(QuibFont::body());
        const QuibGlyph check(QStringLiteral("checkmark"), QuibFont::caption().pointSizeF() / 0.75);
        double widest = title.horizontalAdvance(L(m_title)) + 2 * m_look.titlePadX;
        for (const auto& o : m_options)
            widest = std::max(widest, body.horizontalAdvance(L(o.label)) + m_look.rowGap + m_look.minSpace +
                                          check.naturalSize().width() + 2 * m_look.rowPadX);
        const int pad = m_look.listPad;
        const int w = width > 0 ? width : std::max(int(std::ceil(widest)) + 2 * pad, m_look.minWidth);
        double y = pad;
        m_rows.clear();
        // A list without a heading is a plain menu of actions.
        m_titleRect = QRect(pad + int(m_look.titlePadX), int(y), w - 2 * pad - 2 * int(m_look.titlePadX),
                            m_title.isEmpty() ? 0 : int(std::ceil(title.height())));
        if (!m_title.isEmpty())
            y += m_titleRect.height() + m_look.titleBottom + m_look.listSpacing;
        const int rowH =
            int(std::ceil(std::max(body.height(), check.naturalSize().height()) + 2 * m_look.rowPadY));
        for (int i = 0; i < m_options.size(); ++i) {
            m_rows.append(QRect(pad, int(y), w - 2 * pad, rowH));
            y += rowH + m_look.listSpacing;
        }
        m_size = QSize(w, int(y) - m_look.listSpacing + pad);
    }

    QString m_title;
    QString m_value;
    QList<QuibChoiceOption> m_options;
    QuibChoiceLook m_look;
    std::function<void(int)> m_chosen;
    std::function<void()> m_dismiss;
    QRect m_titleRect;
    QList<QRect> m_rows;
    QSize m_size;
    int m_focused = 0;
};

// What is left of the click that closed a list: the moves and the release of the press that
// closed it. None of them reaches what lies under it.
class ClosingClick final : public QObject
{
public:
    static void arm(Qt::MouseButton pressed)
    {
        delete s_armed.data();
        s_armed = new ClosingClick(pressed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == m_pressed) {
                qApp->removeEventFilter(this);
                deleteLater();
            }
            return true;
        default:
            return false;
        }
    }

private:
    explicit ClosingClick(Qt::MouseButton pressed) : QObject(qApp), m_pressed(pressed)
    {
        qApp->installEventFilter(this);
    }

    static inline QPointer<ClosingClick> s_armed;
    Qt::MouseButton m_pressed;
};
} // namespace

QuibChoicePopup::QuibChoicePopup(const QString& title, const QString& value,
                                 const QList<QuibChoiceOption>& options, QWidget* anchor)
    // A layer over the anchor's window, not a window of its own: the list stays where the
    // focus and a reader already are, so closing it lands back on the anchor without the
    // window being activated (and announced) again.
    : QWidget(anchor ? anchor->window() : nullptr), m_anchor(anchor)
{
    m_parts.list = new ChoiceList(
        title, value, options, m_look, [this, options](int i) { Q_EMIT picked(options[i].key); },
        [this] { close(); });
    m_parts.scroll = new QScrollArea(this);
    // The keyboard stops at what is inside, not at the scrolling frame.
    m_parts.scroll->setFocusPolicy(Qt::NoFocus);
    m_parts.scroll->setFrameShape(QFrame::NoFrame);
    m_parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parts.scroll->setWidget(m_parts.list);
    m_parts.scroll->viewport()->setAutoFillBackground(false);
    m_parts.scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_parts.list->setAutoFillBackground(false);
    hide();
    QuibTheme::follow(this);
    // The list goes with the control that opened it (a screen built again).
    if (anchor)
        connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
}

QList<QRect> QuibChoicePopup::rowRects() const
{
    return static_cast<ChoiceList*>(m_parts.list)->rows();
}

void QuibChoicePopup::choose(int index)
{
    static_cast<ChoiceList*>(m_parts.list)->choose(index);
}

void QuibChoicePopup::popUp()
{
    const QSize ideal = m_parts.list->sizeHint();
    const int arrow = int(m_look.arrow);
    int viewH = std::min(ideal.height(), m_look.maxHeight);
    const auto scrollWidth = [&](int view) {
        return ideal.height() > view ? m_parts.scroll->verticalScrollBar()->sizeHint().width() : 0;
    };
    QSize size(ideal.width() + scrollWidth(viewH), viewH + arrow);

    QPoint at(0, 0);
    m_arrowX = size.width() / 2;
    if (m_anchor) {
        const QRect a(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        // The list stays inside the window that opened it, and on its screen.
        const QWidget* window = m_anchor->window();
        QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
        if (const QScreen* screen = m_anchor->screen())
            room = room.intersected(screen->availableGeometry());
        const PopupPlacement place =
            placePopup(a, size, room, arrow, m_look.windowInset, int(m_look.panelRadius + m_look.arrow));
        at = place.frame.topLeft();
        m_arrowUp = place.below;
        m_arrowX = place.arrowX;
        viewH = place.frame.height() - arrow;
        size = place.frame.size();
    }
    const int listW = size.width() - scrollWidth(viewH);
    // The bar as measured here: the area, sized while hidden, may have judged by another size.
    m_parts.scroll->setVerticalScrollBarPolicy(scrollWidth(viewH) ? Qt::ScrollBarAlwaysOn
                                                                  : Qt::ScrollBarAlwaysOff);
    m_parts.list->resize(listW, ideal.height());
    resize(size);
    m_parts.scroll->setGeometry(0, m_arrowUp ? arrow : 0, size.width(), viewH);
    if (QWidget* window = parentWidget())
        at = window->mapFromGlobal(at);
    move(at);
    raise();
    show();
    m_parts.list->setFocus(Qt::PopupFocusReason);
    qApp->installEventFilter(this);
}

bool QuibChoicePopup::eventFilter(QObject* watched, QEvent* event)
{
    if (!isVisible())
        return false;
    // A press anywhere else in the application closes the list, as a popup's would, and
    // does nothing else: neither it nor its release reaches what lies under it (on the
    // capsule, its click would open the list again).
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w != this && !isAncestorOf(w)) {
            ClosingClick::arm(static_cast<QMouseEvent*>(event)->button());
            close();
            return true;
        }
    }
    // Another window (of this application or not) taking the focus closes it too.
    if (event->type() == QEvent::WindowDeactivate && watched == parentWidget())
        close();
    return false;
}

void QuibChoicePopup::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()))
        close();
}

QPainterPath QuibChoicePopup::shape() const
{
    const double arrow = m_look.arrow;
    const QRectF body =
        m_arrowUp ? QRectF(0, arrow, width(), height() - arrow) : QRectF(0, 0, width(), height() - arrow);
    QPainterPath shape;
    shape.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), m_look.panelRadius, m_look.panelRadius);
    const double cx = m_arrowX;
    QPainterPath tip;
    if (m_arrowUp) {
        tip.moveTo(cx - arrow, arrow + 1);
        tip.lineTo(cx, 0.5);
        tip.lineTo(cx + arrow, arrow + 1);
    } else {
        tip.moveTo(cx - arrow, height() - arrow - 1);
        tip.lineTo(cx, height() - 0.5);
        tip.lineTo(cx + arrow, height() - arrow - 1);
    }
    tip.closeSubpath();
    return shape.united(tip);
}

void QuibChoicePopup::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shape();
    QColor fill = pal.background;
    fill.setAlphaF(float(pal.dark ? m_look.panelFillDark : m_look.panelFillLight));
    p.fillPath(outline, fill);
    QColor edge = pal.ink;
    edge.setAlphaF(0.12f);
    p.setPen(QPen(edge, 0.75));
    p.drawPath(outline);
}

void QuibChoicePopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
    // The keyboard goes back to the capsule that opened the list.
    if (m_anchor && m_anchor->isVisible())
        m_anchor->setFocus(InputModality::focusReason());
    Q_EMIT closed();
}
