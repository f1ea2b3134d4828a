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
    // QLabel lays a wrapped text out anew on every call.
    return m_heights.height({text(), font(), wordWrap(), textFormat(), contentsMargins(), margin(), indent()}, width,
                            [this](int w) { return QLabel::heightForWidth(w); });
}
