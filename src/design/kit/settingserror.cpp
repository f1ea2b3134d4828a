#include "settingserror.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/copymenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {
QuibGlyph warningGlyph()
{
    return QuibGlyph(QStringLiteral("exclamationmark.triangle.fill"),
                     QuibFont::footnote().pointSizeF() / 0.75);
}
} // namespace

SettingsError::SettingsError(const std::optional<QString>& text, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    const int glyphW = int(std::ceil(warningGlyph().naturalSize().width()));
    row->setContentsMargins(m_look.errorInset + glyphW + 6, 0, m_look.errorInset, 0);
    // A long word (an address) breaks inside the line rather than widening the screen.
    m_label = new QuibTextLabel(QString(), QuibFont::footnote(),
                                [orange = m_look.systemOrange](const QuibPalette&) { return orange; });
    m_label->setWordWrap(true);
    row->addWidget(m_label, 1);
    // What the line says may be needed elsewhere: an address the desktop could not open.
    CopyMenu::offer(this, [this] { return m_label->text(); });
    setText(text);
}

void SettingsError::setText(const std::optional<QString>& text)
{
    m_label->setText(text ? L(*text) : QString());
    setVisible(text.has_value());
}

QString SettingsError::text() const
{
    return m_label->text();
}

void SettingsError::paintEvent(QPaintEvent*)
{
    const QuibGlyph glyph = warningGlyph();
    const QSizeF gs = glyph.naturalSize();
    const QFontMetricsF fm(m_label->font());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Level with the first line of the text.
    glyph.paint(
        p, QRectF(m_look.errorInset, m_label->y() + (fm.height() - gs.height()) / 2, gs.width(), gs.height()),
        m_look.systemOrange);
}
