#include "elidedline.h"

#include "design/controls/displaytext.h"

#include <QResizeEvent>

ElidedLine::ElidedLine(const QString& text, const QFont& font, Role role, Qt::TextElideMode mode,
                       QWidget* parent)
    : QuibTextLabel(QString(), font, std::move(role), parent), m_full(displayableText(text)), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    // Left is absolute: a right-to-left name sits where every other name starts.
    setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(m_full);
    // What the cut leaves out.
    setToolTip(m_full);
    setText(m_full);
}

QSize ElidedLine::minimumSizeHint() const
{
    // An ellipsis and a little: the row gives the rest to its buttons.
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QChar(0x2026)) + m.left() + m.right(),
            QuibTextLabel::minimumSizeHint().height()};
}

void ElidedLine::resizeEvent(QResizeEvent* event)
{
    QuibTextLabel::resizeEvent(event);
    fit();
}

void ElidedLine::fit()
{
    const int room = contentsRect().width();
    const QString shown = room > 0 ? fontMetrics().elidedText(m_full, m_mode, room) : m_full;
    if (shown != text())
        setText(shown);
}
