#pragma once
// Fills the placeholders of a looked-up display text ("%@", "%lld") in order.
#include <QString>
#include <QStringList>

QString fillPlaceholders(QString text, const QStringList& values);
