/*
 * Stacks a glyph over a caption and gives both the same colour. Symbol and title live in the child
 * widgets, where the getters read them back, so there is no second copy to keep in step.
 */
#include "tabface.h"

#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"

#include <QLabel>
#include <QVBoxLayout>

TabFace::TabFace(double iconSize, int spacing, QWidget* parent)
    : QWidget(parent), m_icon(new GlyphView(QString(), iconSize, this)), m_title(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Equal stretches above and below keep the pair vertically centred.
    column->addStretch();
    m_icon->setFixedHeight(qRound(iconSize));
    column->addWidget(m_icon);
    m_title->setFont(QuibFont::caption2(QFont::Medium));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addStretch();
    // Mouse events pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TabFace::setSymbol(const QString& symbol)
{
    m_icon->setSymbol(symbol);
}

QString TabFace::symbol() const
{
    return m_icon->symbol();
}

void TabFace::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString TabFace::title() const
{
    return m_title->text();
}

void TabFace::setColor(const QColor& color)
{
    m_icon->setColor(color);
    // Starts from the current palette so its other roles survive.
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, color);
    m_title->setPalette(p);
}
