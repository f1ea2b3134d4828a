/*
 * Shows a title as a child label and paints the value itself in the space to its right. The full
 * value is kept, and its shortened form is worked out afresh from the current geometry, so
 * resizing never loses text and assistive tools get the whole string.
 */
#include "settingsinfo.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsicon.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>

SettingsInfo::SettingsInfo(const QString& title, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent), m_value(value)
{
    // The value is both measured and drawn with the widget's font, so the two agree.
    setFont(QuibFont::body());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m_look.side, m_look.rowPadY, m_look.side, m_look.rowPadY);
    row->setSpacing(m_look.gap);
    row->addWidget(new SettingsIcon(icon, true), 0, Qt::AlignVCenter);
    auto* label = new QuibTextLabel(L(title), QuibFont::body(), QuibTextLabel::textRole);
    // The title keeps its hinted width; its right edge is where the value's space begins.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_title = label;
    row->addWidget(label);
    // The value is painted into the space the stretch leaves.
    row->addStretch(1);
    QuibTheme::follow(this);
    // One element: the title with the whole value, however much of it fits.
    Accessibility::Description a11y;
    a11y.role = QAccessible::StaticText;
    a11y.name = [label] { return label->text(); };
    // Not a value: the desktop bus offers any value as a number to step up and down.
    a11y.description = [this] { return m_value; };
    a11y.combined = true;
    Accessibility::describe(this, a11y);
}

void SettingsInfo::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    // Sent after the assignment, since the description getter reads the stored value.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    update();
}

QRect SettingsInfo::valueRect() const
{
    // QRect::right() is inclusive, hence the + 1. A title at x 58, 100 wide, has right 157, so
    // left is 170; in a 300-wide row the value gets 300 - 14 - 170 = 116. With no room left the
    // width is 0, not negative.
    const int left = m_title->geometry().right() + 1 + m_look.gap;
    return QRect(left, 0, std::max(0, width() - m_look.side - left), height());
}

QString SettingsInfo::shownValue() const
{
    return QFontMetrics(font()).elidedText(m_value, Qt::ElideMiddle, valueRect().width());
}

void SettingsInfo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void SettingsInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(QuibTheme::shared().palette().hint);
    p.drawText(valueRect(), Qt::AlignRight | Qt::AlignVCenter, shownValue());
}
