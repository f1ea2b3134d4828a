#pragma once
// The button under a line that offers something to copy: a copy symbol and what it
// copies, in the brand colour; hidden while the line offers nothing. For a link nothing
// on the desktop could open, it copies the address alone (pasted into a browser it must
// be the address, not the sentence around it).
// A line that shows a text it does not own (a model's message, a chat's error) offers
// the copy while it shows the text the offer was made for (offerWhile, follow).

#include "design/controls/quibplainbutton.h"

#include <functional>
#include <optional>

class QUrl;

class CopyButton final : public QuibPlainButton
{
    Q_OBJECT
public:
    // The button's label and the text it copies.
    struct Copy
    {
        QString label;
        QString text;
    };

    explicit CopyButton(QWidget* parent = nullptr);

    // What it copies from now on; none hides it.
    void offer(std::optional<Copy> copy);
    const std::optional<Copy>& offered() const { return m_copy; }
    // What a copy of the line takes: what the button offers, else what the line shows.
    QString textOr(const QString& shown) const { return m_copy ? m_copy->text : shown; }
    // The line's context menu copies the same (`shown` gives the line's own text).
    void offerInMenu(QWidget* line, std::function<QString()> shown);

    // Offers `copy` whenever the line shows `text`, now and later.
    void offerWhile(const QString& text, Copy copy);
    // The line now shows `text` (none: nothing).
    void follow(const std::optional<QString>& text);

    // A link nothing on the desktop could open: "Скопировать ссылку", the address alone.
    static Copy unopened(const QUrl& url);

private:
    std::optional<Copy> m_copy;
    std::optional<QString> m_shown;
    std::optional<std::pair<QString, Copy>> m_while;
};
