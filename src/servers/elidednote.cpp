/*
 * Keeps the whole text and shows a cut of it, fitted again on each new text and each resize.
 */
#include "elidednote.h"

#include <QResizeEvent>

ElidedNote::ElidedNote(const QFont& font, Role role, QWidget* parent)
    : QuibTextLabel(QString(), font, std::move(role), parent)
{
    // Ignored, so a long text does not ask the layout for width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedNote::setFullText(const QString& text)
{
    m_full = text;
    setAccessibleName(text);
    fit();
}

void ElidedNote::resizeEvent(QResizeEvent* event)
{
    QuibTextLabel::resizeEvent(event);
    fit();
}

void ElidedNote::fit()
{
    const int room = contentsRect().width();
    setText(room > 0 ? fontMetrics().elidedText(m_full, Qt::ElideRight, room) : m_full);
}
