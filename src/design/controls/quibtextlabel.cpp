#include "quibtextlabel.h"

#include "design/controls/quibtheme.h"

QuibTextLabel::QuibTextLabel(const QString& text, const QFont& font, Role role, QWidget* parent)
    : QLabel(text, parent), m_role(std::move(role))
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text role; ours is WindowText.
    setForegroundRole(QPalette::WindowText);
    applyColor();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &QuibTextLabel::applyColor);
}

void QuibTextLabel::setRole(Role role)
{
    m_role = std::move(role);
    applyColor();
}

void QuibTextLabel::applyColor()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_role(QuibTheme::shared().palette()));
    setPalette(pal);
}

int QuibTextLabel::heightForWidth(int width) const
{
    // QLabel lays a wrapped text out anew on every call, and one layout pass asks for a
    // few widths (with and without a scroll bar, the minimum and the preferred).
    Measured now{text(), font(), wordWrap(), textFormat(), contentsMargins(), margin(), indent()};
    if (now != m_measured) {
        m_measured = std::move(now);
        m_heights.clear();
    }
    for (const auto& [w, h] : m_heights) {
        if (w == width)
            return h;
    }
    const int height = QLabel::heightForWidth(width);
    if (m_heights.size() == keptHeights)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}
