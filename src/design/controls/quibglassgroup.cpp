/*
 * Wraps a box layout in a plain widget and removes the layout's outer margins.
 */
#include "quibglassgroup.h"

QuibGlassGroup::QuibGlassGroup(QBoxLayout::Direction direction, std::optional<int> spacing, QWidget* parent)
    : QWidget(parent), m_box(new QBoxLayout(direction, this))
{
    m_box->setContentsMargins(0, 0, 0, 0);
    if (spacing)
        m_box->setSpacing(*spacing);
}
