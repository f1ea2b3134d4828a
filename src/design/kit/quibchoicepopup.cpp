#include "quibchoicepopup.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/inputmodality.h"
#include "design/kit/popupplacement.h"
#include "design/motion/quibframeclock.h"
#include "platform/accessibility.h"
#include "platform/compositing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {
// The heading and the option rows, painted in one widget.
class ChoiceList final : public QWidget
{
public:
    ChoiceList(QString title, QString value, QList<QuibChoiceOption> options, const QuibChoiceLook& look,
               std::function<void(int)> chosen)
        : m_title(std::move(title)), m_value(std::move(value)), m_options(std::move(options)), m_look(look),
          m_chosen(std::move(chosen))
    {
        QuibTheme::follow(this);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        layoutRows();
        for (int i = 0; i < m_options.size(); ++i)
            if (m_options[i].key == m_value)
                m_focused = i;
        // The heading and one selectable button per option.
        Accessibility::Description a11y;
        a11y.role = QAccessible::List;
        a11y.name = [this] { return L(m_title); };
        a11y.items = [this] {
            QList<Accessibility::Item> items;
            for (int i = 0; i < m_options.size(); ++i)
                items.append({QAccessible::Button, L(m_options[i].label), m_options[i].key == m_value,
                              i == m_focused, m_rows.value(i)});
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
            window()->close();
            return;
        default:
            QWidget::keyPressEvent(e);
        }
    }

    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        Accessibility::itemFocused(this, m_focused);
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
    QRect m_titleRect;
    QList<QRect> m_rows;
    QSize m_size;
    int m_focused = 0;
};

// What is left of the click that closed a list: its press, where the window manager moved the
// focus before the press arrived, and its release. Neither reaches what lies under it. A
// press still to come counts only for a moment after the list closed, and not after a key
// or once the application lost the focus: it was then another click.
class ClosingClick final : public QObject
{
public:
    // `pressed`: the button of a press already taken, else the press is still to come.
    static void arm(QWidget* window, std::optional<Qt::MouseButton> pressed)
    {
        delete s_armed.data();
        s_armed = new ClosingClick(window, pressed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!watched->isWidgetType())
                return false;
            if (!m_pressed) {
                if (QuibFrameClock::shared().now() - m_since > pressWithin) {
                    done();
                    return false;
                }
                m_pressed = static_cast<QMouseEvent*>(event)->button();
            }
            return true;
        case QEvent::MouseMove:
            return m_pressed && watched->isWidgetType();
        case QEvent::MouseButtonRelease:
            if (!m_pressed || !watched->isWidgetType())
                return false;
            if (static_cast<QMouseEvent*>(event)->button() == *m_pressed)
                done();
            return true;
        case QEvent::KeyPress:
            if (!m_pressed)
                done();
            return false;
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                done();
            return false;
        default:
            return false;
        }
    }

private:
    // Long enough for the press the window manager passes on after the focus change.
    static constexpr double pressWithin = 0.5;

    ClosingClick(QWidget* window, std::optional<Qt::MouseButton> pressed)
        : QObject(window), m_pressed(pressed), m_since(QuibFrameClock::shared().now())
    {
        qApp->installEventFilter(this);
    }

    void done()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    static inline QPointer<ClosingClick> s_armed;
    std::optional<Qt::MouseButton> m_pressed;
    double m_since;
};
} // namespace

QuibChoicePopup::QuibChoicePopup(const QString& title, const QString& value,
                                 const QList<QuibChoiceOption>& options, QWidget* anchor)
    // A tool window, not a popup: a popup window is left out of the application's
    // accessibility tree, so a reader would find neither the list nor its focus.
    // What a popup does by itself is done here: it closes on a press outside it or when
    // it stops being the active window.
    : QWidget(anchor, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_anchor(anchor)
{
    // A click on the capsule that closes the list must not reopen it.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_TranslucentBackground);
    m_parts.list = new ChoiceList(title, value, options, m_look,
                                  [this, options](int i) { Q_EMIT picked(options[i].key); });
    m_parts.scroll = new QScrollArea(this);
    // The keyboard stops at what is inside, not at the scrolling frame.
    m_parts.scroll->setFocusPolicy(Qt::NoFocus);
    m_parts.scroll->setFrameShape(QFrame::NoFrame);
    m_parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_parts.scroll->setWidget(m_parts.list);
    m_parts.scroll->viewport()->setAutoFillBackground(false);
    m_parts.scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_parts.list->setAutoFillBackground(false);
    QuibTheme::follow(this);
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
    m_parts.list->resize(listW, ideal.height());
    resize(size);
    m_parts.scroll->setGeometry(0, m_arrowUp ? arrow : 0, size.width(), viewH);
    move(at);
    // Without a compositing manager the transparent corners would show black.
    if (Compositing::active(m_anchor ? m_anchor->screen() : screen()))
        clearMask();
    else
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    show();
    activateWindow();
    m_parts.list->setFocus(Qt::PopupFocusReason);
    qApp->installEventFilter(this);
}

bool QuibChoicePopup::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere else in the application closes the list, as a popup's would, and
    // does nothing else: neither it nor its release reaches what lies under it (on the
    // capsule, its click would open the list again).
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() != this && isVisible()) {
            ClosingClick::arm(w->window(), static_cast<QMouseEvent*>(event)->button());
            close();
            return true;
        }
    }
    return false;
}

bool QuibChoicePopup::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // A window manager gives the focus to the window clicked before the press arrives:
        // the list closes here, and the press that follows is the closing one.
        if (QWidget* now = QApplication::activeWindow(); now && now != this)
            ClosingClick::arm(now, std::nullopt);
        close();
    }
    return QWidget::event(event);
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
    // Cut to its shape, the list has nothing behind it to let through.
    if (mask().isEmpty())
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
    if (m_anchor && m_anchor->isVisible()) {
        m_anchor->activateWindow();
        m_anchor->setFocus(InputModality::focusReason());
    }
    Q_EMIT closed();
}
