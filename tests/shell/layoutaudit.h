#pragma once
// What a user would see as broken in a shown widget tree: a widget outside the visible
// area of its parent, siblings of one layout drawn over each other, a text that does not
// fit its label and was not shortened, content wider than its scroll area.

#include "design/controls/quibtextlabel.h"
#include "switches/powercontrol.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace layoutaudit {

// Enough to find the widget in a failure message.
inline QString named(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u'#' + w->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        name += QStringLiteral(" \"%1\"").arg(label->text().left(24));
    return name;
}

inline QString box(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The viewport of a scroll area, when `w` is one.
inline const QAbstractScrollArea* areaOfViewport(const QWidget* w)
{
    const auto* area = w ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w ? area : nullptr;
}

// Where `w` draws in its parent. The power switch keeps room around its drawing for
// glows and bursts that may fade out at the edges; only the switch itself must show.
inline QRect drawnBox(const QWidget* w)
{
    if (const auto* power = qobject_cast<const PowerControl*>(w))
        return power->switchFrame().translated(power->pos());
    if (const auto* power = qobject_cast<const PowerControl*>(w->parentWidget()))
        return power->switchFrame().intersected(w->geometry());
    return w->geometry();
}

inline void collectLayoutWidgets(const QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget(); w && w->isVisibleTo(layout->parentWidget()))
            out.append(w);
        else if (const QLayout* inner = item->layout())
            collectLayoutWidgets(inner, out);
    }
}

// The size of `text` laid out in lines of `width` that break between words and, where a
// word alone is wider, inside it; lines stacked as QPainter stacks them.
inline QSize wrappedAnywhere(const QString& text, const QFont& font, int width)
{
    QString plain = text;
    plain.replace(u'\n', QChar::LineSeparator);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(plain, font);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal y = -leading;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y + leading);
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {int(std::ceil(widest)), int(std::ceil(y))};
}

// A label's text against the room it has. Plain text is measured as QLabel draws it;
// a shortened text ends in "…" and fits like any other.
inline QString labelFault(const QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty() || label->width() <= 0)
        return {};
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    int needW = 0;
    int needH = 0;
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        if (label->wordWrap())
            doc.setTextWidth(room.width());
        needW = int(std::ceil(doc.idealWidth()));
        needH = int(std::ceil(doc.size().height()));
    } else {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        QSize need = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, text).size();
        // Our label breaks a word that is wider than its line, or ends it in "…".
        const auto* own = qobject_cast<const QuibTextLabel*>(label);
        if (need.width() > room.width() && label->wordWrap() && own) {
            need = wrappedAnywhere(text, label->font(), room.width());
            if (own->longWords() == QuibTextLabel::LongWords::elided) {
                const QString lines = own->shownLines().join(u'\n');
                need = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), 0, lines).size();
            }
        }
        needW = need.width();
        needH = need.height();
    }
    // A pixel of rounding either way.
    if (needW > room.width() + 1 || needH > room.height() + 1)
        return QStringLiteral("%1 needs %2x%3, has %4x%5")
            .arg(named(label))
            .arg(needW)
            .arg(needH)
            .arg(room.width())
            .arg(room.height());
    return {};
}

// The innermost widgets of `content` that ask to reach past `edge`: what makes it too wide.
inline QStringList pastRightEdge(QWidget* content, int edge)
{
    QStringList names;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        const auto reaches = [&](QWidget* x) {
            return x->isVisible() && x->mapTo(content, QPoint()).x() + x->minimumSizeHint().width() > edge;
        };
        if (!reaches(w))
            continue;
        const QList<QWidget*> inner = w->findChildren<QWidget*>();
        if (std::none_of(inner.begin(), inner.end(), reaches))
            names << named(w);
    }
    names.removeDuplicates();
    return names.mid(0, 4);
}

// Every fault under `root`, one line each; empty when the tree reads well.
inline QStringList faults(QWidget* root)
{
    QStringList found;
    QList<QWidget*> all{root};
    all += root->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(all)) {
        if (!w->isVisible() || w->isWindow() != (w == root))
            continue;
        if (w != root) {
            QWidget* parent = w->parentWidget();
            if (const QAbstractScrollArea* area = areaOfViewport(parent)) {
                // Scrolled content may run past the bottom, never past the sides.
                if (area->horizontalScrollBar()->maximum() > 0)
                    found << QStringLiteral("%1 scrolls sideways by %2 (%3)")
                                 .arg(named(area))
                                 .arg(area->horizontalScrollBar()->maximum())
                                 .arg(pastRightEdge(w, parent->width()).join(QStringLiteral(", ")));
            } else if (const QRect drawn = drawnBox(w); !drawn.isEmpty() && !parent->rect().contains(drawn)) {
                found << QStringLiteral("%1 at %2 leaves %3 of %4")
                             .arg(named(w), box(drawn), named(parent), box(parent->rect()));
            }
        }
        if (const QLayout* layout = w->layout()) {
            QList<QWidget*> siblings;
            collectLayoutWidgets(layout, siblings);
            for (qsizetype i = 0; i < siblings.size(); ++i)
                for (qsizetype j = i + 1; j < siblings.size(); ++j)
                    if (siblings.at(i)->geometry().intersects(siblings.at(j)->geometry()))
                        found << QStringLiteral("%1 overlaps %2")
                                     .arg(named(siblings.at(i)), named(siblings.at(j)));
        }
        if (const auto* label = qobject_cast<const QLabel*>(w))
            if (QString fault = labelFault(label); !fault.isEmpty())
                found << fault;
    }
    found.removeDuplicates();
    return found;
}

} // namespace layoutaudit
