/*
 * Fills a view with one centred label. The view must not have a layout yet, since the QVBoxLayout
 * installs itself on it.
 */
#include "standin.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"

#include <QLabel>
#include <QVBoxLayout>

void standInTitle(QWidget* view, const QString& title)
{
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(L(title), view);
    label->setFont(QuibFont::title2());
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
