#include "l10n.h"

#include <QCoreApplication>

QString L(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("QUIB", utf8.constData());
}

QString L(const QString& key, const QStringList& args)
{
    const QString text = L(key);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i);
        const qsizetype width = rest.startsWith(u"%@") ? 2 : rest.startsWith(u"%lld") ? 4 : 0;
        if (width == 0 || next >= args.size()) {
            out.append(text.at(i));
            continue;
        }
        out.append(args.at(next++));
        i += width - 1;
    }
    return out;
}
