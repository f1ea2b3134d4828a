/*
 * Builds the shared layout of the support screens from the kit's widgets. A screen calls fill once
 * on its empty view, then adds content to the frame's column, directly or through a glass group.
 * Spacings come from SupportLook, so a change there reaches all the screens built here.
 */
#include "supportparts.h"

#include "core/l10n.h"
#include "design/controls/minispinner.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"

#include <QPainter>
#include <QVBoxLayout>

SupportFrame::SupportFrame(const QString& title, QWidget* parent)
    : TitledFrame(title, Column{SupportLook{}.blockSpacing, SupportLook{}.bottomExtra}, parent)
{
}

SupportFrame::Filled SupportFrame::fill(QWidget* view, const QString& title)
{
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* frame = new SupportFrame(title);
    view->setWindowTitle(title);
    layout->addWidget(frame, 1);
    return {frame, layout};
}

// Blocks go into a plain inner widget, so blockSpacing separates them while groupSpacing stays the
// group's own.
QVBoxLayout* SupportFrame::addGlassColumn()
{
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, SupportLook{}.groupSpacing);
    column()->addWidget(group);
    auto* blocks = new QWidget;
    auto* inner = new QVBoxLayout(blocks);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(SupportLook{}.blockSpacing);
    group->addWidget(blocks);
    return inner;
}

QuibTextLabel* hintLine(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QuibTextLabel(text, font, QuibTextLabel::hintRole, parent);
    // Plain text keeps any markup in the string visible as typed instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(SupportLook{}.linePad, 0, SupportLook{}.linePad, 0);
    return label;
}
