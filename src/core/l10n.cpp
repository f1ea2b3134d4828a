#include "l10n.h"

#include <QCoreApplication>

QString L(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("QUIB", utf8.constData());
}
