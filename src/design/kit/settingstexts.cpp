/*
 * Stacks a wrapping title over an optional subtitle in a column without margins. The subtitle
 * label is made only when there is text for it; otherwise m_subtitle stays null, and
 * subtitleText() turns that into an empty string.
 */
#include "settingstexts.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/settingsrowslook.h"

#include <QVBoxLayout>

SettingsTexts::SettingsTexts(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SettingsRowsLook{}.textSpacing);
    // The label is made without a parent; adding it to the column hands it to this widget.
    m_title = new QuibTextLabel(L(title), QuibFont::body(), QuibTextLabel::textRole);
    m_title->setWordWrap(true);
    // A title's word that cannot fit ends in "…": half of it would read as another word.
    m_title->setLongWords(QuibTextLabel::LongWords::elided);
    column->addWidget(m_title);
    if (subtitle && !subtitle->isEmpty()) {
        m_subtitle = new QuibTextLabel(L(*subtitle), QuibFont::caption(), QuibTextLabel::hintRole);
        m_subtitle->setWordWrap(true);
        column->addWidget(m_subtitle);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString SettingsTexts::subtitleText() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}
