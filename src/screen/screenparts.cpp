/*
 * Builds the shared parts of the list screens and lays out their wrapped text. titledScreen makes
 * the title bar that TitledFrame sets over its scroll column, and CapsuleField wraps a line edit
 * whose focus events drive the halo around it. The text helpers build on one another: wrapAnywhere
 * breaks a layout into lines, wrapElided turns those into a limited list of strings, and
 * TextBlocks keeps finished layouts for measuring and drawing.
 */
#include "screenparts.h"

#include "design/controls/focushalo.h"
#include "design/controls/minispinner.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "screen/scrollpage.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

TitledScreen titledScreen(QWidget* screen, const QString& title)
{
    const ScreenLook look;
    screen->setWindowTitle(title);
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(screen);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(look.pad, look.titleTop, look.pad, look.titleBottom);
    auto* label = new QuibTextLabel(title, QuibFont::headline(), QuibTextLabel::textRole, bar);
    // The stretch gives the title all the spare width, so whatever is added to the row later sits
    // at the trailing edge.
    barRow->addWidget(label, 1);
    outer->addWidget(bar);
    return {outer, bar, barRow, label};
}

TitledFrame::TitledFrame(const QString& title, Column column, QWidget* parent) : QWidget(parent)
{
    const TitledScreen screen = titledScreen(this, title);
    QVBoxLayout* outer = screen.outer;
    m_title = screen.title;
    m_toolbar = new QHBoxLayout();
    m_toolbar->setSpacing(8);
    screen.barRow->addLayout(m_toolbar);

    m_scroll = screenScroll(this);
    auto* content = new ScrollPage;
    content->setAutoFillBackground(false);
    m_column = new TopColumn(content);
    // With the default look and column the bottom margin is 16 + 60 = 76, against 16 on the other
    // sides.
    m_column->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + column.bottomExtra);
    m_column->setSpacing(column.spacing);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
}

TitledFrame* TitledFrame::fill(QWidget* screen, const QString& title)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TitledFrame(title, screen);
    layout->addWidget(frame);
    // The frame's constructor put the window title on the frame, which is only a child here, so
    // the screen gets it too.
    screen->setWindowTitle(frame->title());
    return frame;
}

QString TitledFrame::title() const
{
    return m_title->text();
}

CapsuleField::CapsuleField(const QString& placeholder, QWidget* parent)
    : QuibGlassSurface(-1, QuibGlass{}, parent)
{
    const ScreenLook look;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.fieldPadX, look.fieldPadY, look.fieldPadX, look.fieldPadY);
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    // The prompt is the field's name for a reader too.
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(QuibFont::body());
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Starts from the edit's present palette, so the roles not named here keep their colours. The
    // transparent base lets the glass show behind the text.
    const auto recolour = [this] {
        const QuibPalette& p = QuibTheme::shared().palette();
        QPalette pal = m_edit->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, p.text);
        pal.setColor(QPalette::PlaceholderText, p.hint);
        m_edit->setPalette(pal);
    };
    recolour();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_edit, recolour);
    row->addWidget(m_edit);
    // The caret alone hardly shows where the keyboard is: the capsule is ringed while the
    // field has focus from a key.
    FocusHalo::attach(this, FocusHalo::standOff, FocusHalo::Shape::capsule);
    m_edit->installEventFilter(this);
}

// Watches the edit's focus without consuming the event, which still goes on to the base class.
// Losing focus clears the ring whatever the reason, while gaining it shows the ring only for a
// keyboard reason.
bool CapsuleField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (FocusHalo* halo = FocusHalo::of(this)) {
            if (event->type() == QEvent::FocusIn)
                halo->focusChanged(FocusHalo::fromKeyboard(static_cast<QFocusEvent*>(event)->reason()));
            else if (event->type() == QEvent::FocusOut)
                halo->focusChanged(false);
        }
    }
    return QuibGlassSurface::eventFilter(watched, event);
}

QuibTextLabel* footnoteLine(const QString& text, QWidget* parent)
{
    const ScreenLook look;
    auto* label = new QuibTextLabel(text, QuibFont::footnote(), QuibTextLabel::hintRole, parent);
    label->setWordWrap(true);
    label->setContentsMargins(look.linePad, 0, look.linePad, 0);
    return label;
}

void paintRowDivider(QPainter& painter, const QRect& rowRect, int indent)
{
    QColor ink = QuibTheme::shared().palette().ink;
    ink.setAlphaF(float(ScreenLook{}.hairline));
    painter.fillRect(QRectF(rowRect.left() + indent, rowRect.top(), rowRect.width() - indent, 1), ink);
}

void TextBlock::draw(QPainter& painter, QPointF at) const
{
    // A default-made block has no lines and draws nothing.
    if (lines)
        lines->draw(&painter, at);
}

double wrapAnywhere(QTextLayout& layout, double width, double leading, Qt::Alignment align)
{
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true); // drawn again from its glyphs, not shaped anew
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less is laid out as 1, so each line still gets a positive width.
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return y;
}

QStringList wrapElided(const QString& text, const QFont& font, double width, int maxLines,
                       Qt::TextElideMode elide)
{
    const QFontMetricsF metrics(font);
    if (maxLines <= 1 || width <= 0)
        return {metrics.elidedText(text, elide, std::max(0.0, width))};
    QTextLayout layout(text, font);
    wrapAnywhere(layout, width);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (i + 1 == maxLines) {
            // The last allowed line takes the rest of the text, cut to fit.
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), elide, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

TextBlock TextBlocks::block(const QFont& font, const QString& text, int width) const
{
    // The key holds no colour because draw uses the painter's pen, so one layout serves under any
    // palette. The height is rounded up, 40.2 to 41, so that a row sized by it does not cut the
    // last line.
    return m_kept.get(Key{font, text, width}, [&] {
        auto layout = std::make_shared<QTextLayout>(text, font);
        const double height = wrapAnywhere(*layout, width);
        return TextBlock{std::move(layout), int(std::ceil(height))};
    });
}
