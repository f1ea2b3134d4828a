/*
 * Draws a one-pixel rule in faint theme ink, indented on the left.
 */
#include "settingsdivider.h"

#include "design/controls/quibtheme.h"

#include <QPainter>

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QuibTheme::follow(this);
}

void SettingsDivider::paintEvent(QPaintEvent*)
{
    QColor c = QuibTheme::shared().palette().ink;
    c.setAlphaF(float(m_look.dividerWash));
    QPainter p(this);
    // The inset 58 is side 14 + plate 32 + gap 12; a 300-wide divider fills 242.
    p.fillRect(QRect(m_look.dividerInset, 0, width() - m_look.dividerInset, height()), c);
}
