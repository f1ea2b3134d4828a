/*
 * Connects a widget's context-menu request to a one-entry popup that calls the caller's function
 * only when the entry is chosen, so the clipboard gets the text of that moment.
 */
#include "copymenu.h"

#include "core/l10n.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

void CopyMenu::offer(QWidget* widget, std::function<QString()> text)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Each call adds a connection of its own, so a widget is to be offered once; a second call
    // would open a second menu.
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget, text = std::move(text)](const QPoint& at) {
                         // Not modal: the menu goes with its widget or once it closes.
                         auto* menu = new QMenu(widget);
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->addAction(L(QStringLiteral("Копировать")), menu,
                                         [text] { QGuiApplication::clipboard()->setText(text()); });
                         menu->popup(widget->mapToGlobal(at));
                     });
}
