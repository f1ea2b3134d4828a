/*
 * Stacks a heading, a card of rows and an optional note in one column. The constructor creates the
 * card's row layout, and rows added later go to its end. The heading is built by a static function
 * that needs no section, so other blocks can use it alone.
 */
#include "settingssection.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The heading's symbol in the heading's colour.
class HeadingGlyph final : public QWidget
{
public:
    explicit HeadingGlyph(QString name)
        : m_glyph(std::move(name), QuibFont::footnote(QFont::DemiBold).pointSizeF() / 0.75)
    {
        const QSizeF s = m_glyph.naturalSize();
        // Rounded up, so a fractional glyph size is not cut off.
        setFixedSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
        QuibTheme::follow(this);
        // The title beside the symbol is what gets read out.
        Accessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_glyph.paint(p, QRectF(rect()), QuibTheme::shared().palette().hint);
    }

private:
    QuibGlyph m_glyph;
};
} // namespace

SettingsSection::SettingsSection(const QString& title, const QString& icon,
                                 const std::optional<QString>& note, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.sectionSpacing);

    column->addLayout(heading(title, icon));

    m_parts.card = new QuibGlassSurface(m_look.cardRadius);
    // Constructed on the card, the layout becomes the card's own, so rows added to it become the
    // card's children.
    m_parts.rows = new QVBoxLayout(m_parts.card);
    m_parts.rows->setContentsMargins(0, m_look.cardPadY, 0, m_look.cardPadY);
    // Rows touch each other because they bring their own padding: an information row's content
    // starts 4 + 11 = 15 below the card's top.
    m_parts.rows->setSpacing(0);
    column->addWidget(m_parts.card);

    // Without a note there is no label and no spacing under the card; a note that is present but
    // empty still creates the label.
    if (note) {
        auto* label = new QuibTextLabel(L(*note), QuibFont::caption(), QuibTextLabel::hintRole);
        label->setWordWrap(true);
        // The same inset as the heading, so both start at the same x.
        label->setContentsMargins(int(m_look.headingInset), 0, 0, 0);
        column->addWidget(label);
    }
}

// The returned layout has no parent: the caller must add it to a widget's layout, which then takes
// over the symbol and title as children of that widget.
QHBoxLayout* SettingsSection::heading(const QString& title, const QString& icon)
{
    auto* heading = new QHBoxLayout;
    // A static function has no m_look, so a default look supplies the inset.
    heading->setContentsMargins(int(SettingsRowsLook().headingInset), 0, 0, 0);
    heading->setSpacing(QuibButtonLabel::symbolGap);
    heading->addWidget(new HeadingGlyph(icon), 0, Qt::AlignVCenter);
    auto* headingText =
        new QuibTextLabel(L(title), QuibFont::footnote(QFont::DemiBold), QuibTextLabel::hintRole);
    Accessibility::Description a11y;
    a11y.role = QAccessible::Heading;
    Accessibility::describe(headingText, a11y);
    heading->addWidget(headingText, 1);
    return heading;
}

void SettingsSection::addRow(QWidget* row)
{
    m_parts.rows->addWidget(row);
}
