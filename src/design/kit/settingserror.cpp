#include "settingserror.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/inview.h"
#include "platform/announcer.h"
#include "platform/urlopener.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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
    auto* column = new QVBoxLayout(this);
    const int glyphW = int(std::ceil(warningGlyph().naturalSize().width()));
    column->setContentsMargins(m_look.errorInset + glyphW + 6, 0, m_look.errorInset, 0);
    column->setSpacing(2);
    // A long word (an address) breaks inside the line rather than widening the screen.
    m_label = new QuibTextLabel(QString(), QuibFont::footnote(),
                                [orange = m_look.systemOrange](const QuibPalette&) { return orange; });
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    // Under the text, at its start: the line's own way to take what it offers.
    m_copyButton = new CopyButton;
    column->addWidget(m_copyButton, 0, Qt::AlignLeft);
    // What the line says may be needed elsewhere.
    m_copyButton->offerInMenu(this, [this] { return m_label->text(); });
    setText(text);
}

void SettingsError::setText(const std::optional<QString>& text, std::optional<Copy> copy)
{
    m_label->setText(text ? L(*text) : QString());
    m_copyButton->offer(text ? std::move(copy) : std::nullopt);
    setVisible(text.has_value());
}

void SettingsError::say(const QString& text, std::optional<Copy> copy)
{
    setText(text, std::move(copy));
    InView::bring(this);
    // Heard once, where the focus stays (on what was pressed); the copy button, if any, is
    // the next stop and says itself.
    Announcer::shared().announce(m_label->text(), this);
}

void SettingsError::sayUnopened(const QUrl& url)
{
    say(UrlOpener::failureText(url), CopyButton::unopened(url));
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
    glyph.paint(p,
                QRectF(contentsMargins().left() + m_look.errorInset,
                       m_label->y() + (fm.height() - gs.height()) / 2, gs.width(), gs.height()),
                m_look.systemOrange);
}
