/*
 * Shows one chat message as a rounded bubble: sender, body, an optional copy link and time,
 * stacked in a column. setMessage can be called again on the same bubble and redoes only the parts
 * that changed. The full body is kept in m_whole for copying and for shown(), while m_shown holds
 * what is drawn, possibly just the start. fillBody turns m_shown into HTML with the current
 * palette, and the body widget measures that HTML in a separate document to tell the layout its
 * width and its height for a given width.
 */
#include "supportmessagebubble.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "supportchat.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The body of a bubble: selectable text with links that wraps between words and, where one
// word (a key, a hash, a link) is wider than the bubble, anywhere inside it, so all of it
// stays readable and copies as it was sent. As wide as its widest line, up to `maxWidth`.
class SupportBubbleText final : public QTextBrowser
{
public:
    explicit SupportBubbleText(int maxWidth) : m_maxWidth(maxWidth)
    {
        setObjectName(QStringLiteral("body"));
        setFrameShape(QFrame::NoFrame);
        setReadOnly(true);
        // With link opening off, a click only emits anchorClicked; otherwise the browser would try
        // to load the link in place of the message.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
        setFocusPolicy(Qt::ClickFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setFont(QuibFont::body());
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        // The measuring document needs the same margin, font and wrap mode as the visible one, or
        // the computed heights would cut off text or leave a gap.
        m_measure.setDocumentMargin(0);
        m_measure.setDefaultFont(font());
        QTextOption wrap = m_measure.defaultTextOption();
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_measure.setDefaultTextOption(wrap);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The palette is set before the early return because the text colour is not part of the HTML:
    // a theme change can alter it while the HTML stays equal. Unchanged HTML is not set again,
    // which would drop the reader's selection.
    void setBody(const QString& html, const QColor& textColor)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, textColor);
        setPalette(pal);
        if (html == m_html)
            return;
        m_html = html;
        setHtml(html);
        m_measure.setHtml(html);
        // The width limit must be set before idealWidth() is read, since that value depends on how
        // the lines wrap.
        m_measure.setTextWidth(m_maxWidth);
        // Rounded up, so 120.3 becomes 121; rounding down could push the end of the widest line
        // onto a new one.
        m_idealWidth = int(std::ceil(m_measure.idealWidth()));
        // Cached heights belong to the previous text.
        m_heights.clear();
        updateGeometry();
    }
    QString html() const { return m_html; }

    QSize sizeHint() const override
    {
        // Before any body is set the ideal width is 0, which is raised to 1.
        const int width = std::clamp(m_idealWidth, 1, m_maxWidth);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // A long text may shrink to about four average characters, while one narrower than that
        // keeps its own width as the minimum.
        const int width = std::min(m_idealWidth, fontMetrics().averageCharWidth() * 4);
        return {std::max(width, 1), fontMetrics().lineSpacing()};
    }
    bool hasHeightForWidth() const override { return true; }
    // Layouts ask for the same widths repeatedly, so each height is laid out once and cached until
    // the HTML changes. A width of 0 or less is measured as 1, because a text width of -1 would
    // mean no wrapping at all.
    int heightForWidth(int width) const override
    {
        if (const auto it = m_heights.constFind(width); it != m_heights.constEnd())
            return *it;
        m_measure.setTextWidth(std::max(width, 1));
        const int height = int(std::ceil(m_measure.size().height()));
        // Resizing can pass through many widths; the cache is emptied once it holds 17 entries,
        // before the next is added.
        if (m_heights.size() > 16)
            m_heights.clear();
        m_heights.insert(width, height);
        return height;
    }

protected:
    // Scrolling belongs to the conversation, never to one bubble.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    int m_maxWidth;
    int m_idealWidth = 0;
    QString m_html;
    mutable QTextDocument m_measure;
    mutable QHash<int, int> m_heights;
};

SupportMessageBubble::SupportMessageBubble(const SupportChatLook& look) : m_look(look)
{
    setObjectName(QStringLiteral("bubble"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(look.bubblePadX, look.bubblePadY, look.bubblePadX, look.bubblePadY);
    m_column->setSpacing(look.bubbleSpacing);
    m_sender = new QuibTextLabel(QString(), QuibFont::caption(QFont::DemiBold),
                                 [](const QuibPalette& p) { return p.brand; });
    m_sender->setObjectName(QStringLiteral("sender"));
    m_sender->setTextFormat(Qt::PlainText);
    m_column->addWidget(m_sender);
    m_body = new SupportBubbleText(look.bubbleText);
    // Only the https links of bodyHtml are anchors; the check is repeated on the way out.
    QObject::connect(m_body, &QTextBrowser::anchorClicked, m_body, [this](const QUrl& link) {
        if (const auto url = safeLink(link.toString()))
            UrlOpener::open(*url, m_body);
    });
    // The link colour is passed into the HTML, so a palette change has to rebuild the body, not
    // just repaint it.
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_body, [this] { fillBody(); });
    m_column->addWidget(m_body);
    m_time = new QuibTextLabel(QString(), QuibFont::caption2(), QuibTextLabel::hintRole);
    m_time->setObjectName(QStringLiteral("time"));
    m_column->addWidget(m_time);
    // The background colour is picked in paintEvent, so a repaint is enough here.
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] { update(); });
}

void SupportMessageBubble::setMessage(const SupportMessage& m)
{
    const bool user = SupportRules::onRight(m.role);
    const auto label = SupportRules::senderLabel(m.role);
    m_sender->setText(label ? L(*label) : QString());
    m_sender->setHidden(!label);
    // On the first call m_filled is false, so the body is filled even if it equals the initial
    // m_whole.
    if (m.body != m_whole || !m_filled) {
        m_whole = m.body;
        m_body->setProperty("plain", m.body);
        // A very long message shows its start; the whole goes to the clipboard from the copy link.
        const std::optional<QString> start =
            SupportChat::bubbleStart(m.body, m_look.bubbleChars, m_look.bubbleLines);
        // An empty start means the body fits and is shown whole. m_shown must be set before
        // fillBody, which reads it.
        m_shown = displayableText(start.value_or(m.body), LineBreaks::keep);
        // A reader names the body by what it shows (a long message by its start).
        m_body->setAccessibleName(m_shown);
        fillBody();
        // The copy link is created the first time a body is shortened, then kept and hidden
        // whenever a later body fits.
        if (start && !m_copy)
            addCopy();
        if (m_copy)
            m_copy->setHidden(!start);
    }
    const auto time = SupportRules::timeLine(m.at);
    m_time->setText(time.value_or(QString()));
    m_time->setHidden(!time);
    // Runs after the body block so that a copy link just added there, aligned by the old m_user,
    // ends up on the right side.
    if (user != m_user || !m_filled) {
        m_user = user;
        const Qt::Alignment side = m_user ? Qt::AlignRight : Qt::AlignLeft;
        // m_copy is null until a body has been shortened, hence the check in the loop.
        for (QWidget* w :
             {static_cast<QWidget*>(m_sender), static_cast<QWidget*>(m_copy), static_cast<QWidget*>(m_time)})
            if (w)
                m_column->setAlignment(w, side);
        update();
    }
    m_filled = true;
}

// Gives the full body even when the bubble shows only its start. It tests isHidden() rather than
// isVisible(), so the result is the same while the chat itself is off screen. A message without a
// sender label gives "Hello|12:30", and just "Hello" if it has no time either.
QString SupportMessageBubble::shown() const
{
    QStringList parts;
    if (!m_sender->isHidden())
        parts << m_sender->text();
    parts << m_whole;
    if (!m_time->isHidden())
        parts << m_time->text();
    return parts.join(u'|');
}

void SupportMessageBubble::paintEvent(QPaintEvent*)
{
    const QuibPalette& p = QuibTheme::shared().palette();
    QColor fill = m_user ? p.emerald : p.ink;
    fill.setAlphaF(float(m_user ? m_look.userFill : m_look.otherFill));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_look.bubbleRadius, m_look.bubbleRadius);
    painter.fillPath(path, fill);
}

void SupportMessageBubble::fillBody()
{
    const QuibPalette& p = QuibTheme::shared().palette();
    m_body->setBody(SupportRules::bodyHtml(m_shown, p.brand), p.text);
}

void SupportMessageBubble::addCopy()
{
    m_copy = new QuibPlainButton(L(copyText));
    m_copy->setObjectName(QStringLiteral("copyWhole"));
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setFont(QuibFont::caption(QFont::DemiBold));
    m_copy->setLabelColor(QuibTheme::shared().palette().brand);
    QuibPlainButton* copy = m_copy;
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, copy,
                     [copy] { copy->setLabelColor(QuibTheme::shared().palette().brand); });
    // m_whole is read at the click, so the link copies the current message in full, as received
    // rather than as prepared for display.
    QObject::connect(copy, &QAbstractButton::clicked, this,
                     [this] { QGuiApplication::clipboard()->setText(m_whole); });
    // Placed by the body's index, so the link sits between the body and the time although the time
    // was added earlier.
    m_column->insertWidget(m_column->indexOf(m_body) + 1, copy, 0, m_user ? Qt::AlignRight : Qt::AlignLeft);
}
