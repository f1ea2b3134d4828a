/*
 * Shows a button only while there is something to copy, and puts that text on the clipboard when
 * it is pressed. offer() sets or clears the copy directly. offerWhile() stores a copy with the
 * text it belongs to, follow() reports the text now shown, and the button appears while the two
 * match.
 */
#include "copybutton.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "design/kit/copymenu.h"
#include "platform/announcer.h"
#include "platform/urlopener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

CopyButton::CopyButton(QWidget* parent) : QuibPlainButton(QString(), parent)
{
    setObjectName(QStringLiteral("copy"));
    setFont(QuibFont::footnote(QFont::DemiBold));
    setSymbol(QStringLiteral("doc.on.doc"));
    setLabelColor(QuibTheme::shared().palette().brand);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { setLabelColor(QuibTheme::shared().palette().brand); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_copy)
            return;
        QGuiApplication::clipboard()->setText(m_copy->text);
        // The button stays as it is: a reader hears that the press did something.
        Announcer::shared().announce(L(QStringLiteral("Скопировано")), this);
    });
    setVisible(false);
}

void CopyButton::offer(std::optional<Copy> copy)
{
    m_copy = std::move(copy);
    setText(m_copy ? L(m_copy->label) : QString());
    setVisible(m_copy.has_value());
}

void CopyButton::offerWhile(const QString& text, Copy copy)
{
    m_while = std::pair(text, std::move(copy));
    // Checked at once against the text last reported, so offerWhile() and follow() may come in
    // either order.
    follow(m_shown);
}

void CopyButton::follow(const std::optional<QString>& text)
{
    m_shown = text;
    // An empty optional equals no string, so with nothing shown the button hides.
    offer(m_while && text == m_while->first ? std::optional(m_while->second) : std::nullopt);
}

void CopyButton::offerInMenu(QWidget* line, std::function<QString()> shown)
{
    // The menu may still ask after the button is gone; it then gets the shown text alone.
    CopyMenu::offer(line, [button = QPointer<CopyButton>(this), shown = std::move(shown)] {
        return button ? button->textOr(shown()) : shown();
    });
}

CopyButton::Copy CopyButton::unopened(const QUrl& url)
{
    return Copy{QStringLiteral("Скопировать ссылку"), UrlOpener::copyText(url)};
}
