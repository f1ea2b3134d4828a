/*
 * Compares a key with the last one used and, when it differs, has the build callback make a
 * replacement row.
 */
#include "liverow.h"

#include <QVBoxLayout>

LiveRow::LiveRow(std::function<QString()> key, std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), m_key(std::move(key)), m_build(std::move(build))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_shown = m_key();
    rebuild();
}

void LiveRow::refresh()
{
    const QString now = m_key();
    if (now == m_shown)
        return;
    m_shown = now;
    rebuild();
}

void LiveRow::rebuild()
{
    QWidget* next = m_build();
    next->setParent(this);
    if (m_row) {
        delete layout()->replaceWidget(m_row, next); // the old item is ours to free
        m_row->hide();
        // Left to the event loop, since the rebuild may have been started by a signal this row is
        // still emitting.
        m_row->deleteLater();
    } else {
        layout()->addWidget(next);
    }
    m_row = next;
    next->show();
}
