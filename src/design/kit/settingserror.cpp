#include "settingserror.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"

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
    m_label = new QLabel;
    m_label->setFont(QuibFont::footnote());
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, m_look.systemOrange);
    m_label->setPalette(pal);
    row->addWidget(m_label, 1);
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
