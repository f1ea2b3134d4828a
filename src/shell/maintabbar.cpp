/*
 * Draws a fixed-size tab bar and holds its selection, but a press does not move it: the press only
 * emits clicked(index), and the owner answers with setCurrent(). That call drives the pill's left
 * edge and one selected amount per button, animated values whose callbacks recolour the labels or
 * repaint. paintEvent() reads their present values to draw either one sliding pill or a fading
 * pill per button. No pill is drawn until the first setCurrent().
 */
#include "maintabbar.h"

#include "core/l10n.h"
#include "design/controls/colorblend.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibmotion.h"
#include "platform/accessibility.h"
#include "shell/tabface.h"

#include <QPainter>

#include <algorithm>

MainTabBar::MainTabBar(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < count; ++i) {
        auto* button = new QuibPlainButton(QString(), this);
        m_faces[i] = new TabFace(m_look.iconSize, m_look.labelSpacing);
        button->setContent(m_faces[i]);
        button->setGeometry(buttonRect(i));
        // i is captured by value, so each button still reports its own index after the loop has
        // ended.
        connect(button, &QAbstractButton::clicked, this, [this, i] { Q_EMIT clicked(i); });
        m_buttons[i] = button;
        // One tab for assistive technology: its title, and selected while current.
        Accessibility::Description tab;
        tab.role = QAccessible::PageTab;
        // Read on demand: the titles are empty here and arrive later through setItem().
        tab.name = [this, i] { return m_titles[i]; };
        tab.selected = [this, i] { return m_current == i; };
        tab.combined = true;
        Accessibility::describe(button, tab);
        m_selected[i].setCallback([this] { onFrame(); });
    }
    m_pillX.setCallback([this] { update(); });
    Accessibility::Description list;
    list.role = QAccessible::PageTabList;
    list.name = [] { return L(QStringLiteral("Разделы")); };
    Accessibility::describe(this, list);
    // Label colours are pushed into the faces, so a new palette needs onFrame(), not just a
    // repaint.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &MainTabBar::onFrame);
    LiteGraphics::follow(this);
    setFixedSize(sizeHint());
}

void MainTabBar::setItem(int index, const QString& symbol, const QString& title)
{
    m_faces[index]->setSymbol(symbol);
    m_faces[index]->setTitle(title);
    m_titles[index] = title;
    Accessibility::nameChanged(m_buttons[index]);
}

void MainTabBar::setSymbol(int index, const QString& symbol)
{
    m_faces[index]->setSymbol(symbol);
}

QString MainTabBar::symbol(int index) const
{
    return m_faces[index]->symbol();
}

QRect MainTabBar::buttonRect(int index) const
{
    // With the default look the left edges are 5, 101 and 197: the padding, then steps of 92 + 4.
    return QRect(m_look.padding + index * (m_look.buttonWidth + m_look.spacing), m_look.padding,
                 m_look.buttonWidth, m_look.buttonHeight);
}

QSize MainTabBar::sizeHint() const
{
    // By default 3 * 92 + 2 * 4 + 2 * 5 = 294 wide and 46 + 2 * 5 = 56 high.
    return QSize(count * m_look.buttonWidth + (count - 1) * m_look.spacing + 2 * m_look.padding,
                 m_look.buttonHeight + 2 * m_look.padding);
}

void MainTabBar::setCurrent(int index)
{
    if (index == m_current)
        return;
    const bool first = m_current < 0;
    const int previous = m_current;
    // Set before the notifications, since the buttons' selected callbacks compare against
    // m_current.
    m_current = index;
    QAccessible::State selection;
    selection.selected = true;
    if (previous >= 0)
        Accessibility::stateChanged(m_buttons[previous], selection);
    Accessibility::stateChanged(m_buttons[index], selection);
    const double x = buttonRect(index).x();
    if (first) {
        m_pillX.jumpTo(x);
        for (int i = 0; i < count; ++i)
            m_selected[i].jumpTo(i == index ? 1.0 : 0.0);
        onFrame();
        return;
    }
    // Reduced graphics: the pill does not travel, each button's own pill fades instead.
    m_liteMove = LiteGraphics::shared().value();
    // m_liteMove is sampled once per move, so painting keeps one style until the next move, even
    // if the setting changes meanwhile.
    const QuibTiming timing = m_liteMove ? QuibTiming::easeOut(m_look.liteSeconds) : QuibMotion::tab();
    // The pill's edge is moved even when fading, so a later slide starts from the right button.
    if (m_liteMove)
        m_pillX.jumpTo(x);
    else
        m_pillX.animateTo(x, timing);
    for (int i = 0; i < count; ++i)
        m_selected[i].animateTo(i == index ? 1.0 : 0.0, timing);
}

double MainTabBar::pillOpacity(int index) const
{
    if (m_liteMove)
        return std::clamp(m_selected[index].value(), 0.0, 1.0);
    return index == m_current ? 1.0 : 0.0;
}

QColor MainTabBar::labelColor(int index) const
{
    const QuibPalette& p = QuibTheme::shared().palette();
    return colorBlend(p.hint, p.brand, m_selected[index].value());
}

void MainTabBar::onFrame()
{
    for (int i = 0; i < count; ++i)
        m_faces[i]->setColor(labelColor(i));
    update();
}

void MainTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    quibGlassEffect(p, this, quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), QuibGlass{});
    if (m_current < 0)
        return;
    QColor pill = QuibTheme::shared().palette().brand;
    pill.setAlphaF(float(m_look.pillOpacity));
    if (!m_liteMove) {
        QRectF r = buttonRect(m_current);
        r.moveLeft(m_pillX.value());
        p.fillPath(quibCapsule(r), pill);
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (pillOpacity(i) <= 0.0)
            continue;
        // Multiplies with the pill's own alpha: a button half faded in paints at 0.5 * 0.16 =
        // 0.08.
        p.setOpacity(pillOpacity(i));
        p.fillPath(quibCapsule(buttonRect(i)), pill);
    }
}
