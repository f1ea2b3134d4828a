/*
 * Keeps a link row current by reading its subtitle through a callback and swapping in a newly
 * built row only when the text differs from the one shown.
 */
#include "livelink.h"

#include "design/controls/quibplainbutton.h"
#include "design/kit/settingsrows.h"

#include <QVBoxLayout>

LiveLink::LiveLink(QString title, std::function<QString()> subtitle, QString icon,
                   std::function<QWidget*()> to, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_icon(std::move(icon)),
      m_to(std::move(to))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_shown = m_subtitle();
    build();
}

void LiveLink::refresh()
{
    const QString now = m_subtitle();
    if (now == m_shown)
        return;
    m_shown = now;
    build();
}

void LiveLink::build()
{
    auto* next = SettingsRows::link(m_title, m_shown, m_icon, m_to);
    next->setParent(this);
    if (m_button) {
        delete layout()->replaceWidget(m_button, next); // the old item is ours to free
        m_button->hide();
        // Deletion is deferred because refresh() may run inside this button's own click handler.
        // Hiding it keeps both rows from showing meanwhile.
        m_button->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    m_button = next;
    next->show();
}
