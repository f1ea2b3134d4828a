/*
 * Draws the support chat's code state as one wide button and passes presses back to the chat. The
 * row keeps no copy of that state: a click goes to SupportChat::pressCode, and each stateChanged
 * signal makes render read the chat again. The subtitle, spinner and code label are therefore set
 * in one place, from one source.
 */
#include "supportcoderow.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "supportparts.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
QFont codeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pixelSize() is -1 for a font sized in points, and setPixelSize needs a positive value, so 20
    // is used then.
    font.setPixelSize(QuibFont::title3().pixelSize() > 0 ? QuibFont::title3().pixelSize() : 20);
    font.setBold(true);
    return font;
}
} // namespace

SupportCodeRow::SupportCodeRow(SupportChat::Ptr chat, QWidget* parent)
    : QuibPlainButton(QString(), parent), m_chat(std::move(chat))
{
    setAccessibleName(L(titleText));
    auto* content = new QWidget;
    // The labels and icon lie over the button; letting the mouse through them makes a press
    // anywhere on the row reach it.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(m_look.padX, m_look.padY, m_look.padX, m_look.padY);
    row->setSpacing(m_look.spacing);
    m_parts.icon = new GlyphView(QStringLiteral("paperplane.fill"), m_look.glyph);
    m_parts.icon->setColor(QuibTheme::shared().palette().brand);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_parts.icon,
            [this] { m_parts.icon->setColor(QuibTheme::shared().palette().brand); });
    row->addWidget(m_parts.icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_look.textSpacing);
    m_parts.title =
        new QuibTextLabel(L(titleText), QuibFont::subheadline(QFont::DemiBold), QuibTextLabel::textRole);
    m_parts.title->setWordWrap(true);
    texts->addWidget(m_parts.title);
    m_parts.subtitle = new QuibTextLabel(QString(), QuibFont::caption(), QuibTextLabel::hintRole);
    m_parts.subtitle->setTextFormat(Qt::PlainText);
    m_parts.subtitle->setWordWrap(true);
    texts->addWidget(m_parts.subtitle);
    row->addLayout(texts, 1);
    m_parts.spinner = new SpinnerWheel(m_look.spinner);
    row->addWidget(m_parts.spinner);
    m_parts.code = new QuibTextLabel(QString(), codeFont(), QuibTextLabel::textRole);
    m_parts.code->setTextFormat(Qt::PlainText);
    row->addWidget(m_parts.code);
    setContent(content);

    connect(this, &QAbstractButton::clicked, this, [this] { SupportChat::pressCode(m_chat); });
    connect(m_chat.get(), &SupportChat::stateChanged, this, &SupportCodeRow::render);
    // The chat may already hold a code or be fetching one, and no signal would announce that.
    render();
}

// The code is appended after translation, so it appears unchanged: with code 4821 the line ends in
// " · 4821". With no code only the request to press is returned.
QString SupportCodeRow::subtitle(const SupportChat& chat)
{
    if (!chat.code())
        return L(askText);
    return L(chat.codeCopied() ? copiedText : copyText) + QStringLiteral(" · ") + chat.code()->code;
}

void SupportCodeRow::render()
{
    m_parts.subtitle->setText(subtitle(*m_chat));
    m_parts.spinner->setVisible(m_chat->gettingCode());
    // The code gives way to the spinner during a fetch, so the two are never shown together.
    m_parts.code->setVisible(!m_chat->gettingCode() && m_chat->code());
    m_parts.code->setText(m_chat->code() ? m_chat->code()->code : QString());
    // A new subtitle can wrap to a different number of lines, so the layout has to ask for the
    // size again.
    updateGeometry();
}

void SupportCodeRow::paintBackground(QPainter& painter)
{
    // The colour is read at each paint, so no stored copy can go stale when the palette changes.
    QColor ink = QuibTheme::shared().palette().ink;
    ink.setAlphaF(float(m_look.fill));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, ink);
}
