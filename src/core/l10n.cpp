/*
 * Looks display texts up through Qt's translator under a single context, fills placeholders in one
 * left-to-right scan and picks the Russian plural form for a count.
 */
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
        // Once the arguments run out, a placeholder stays as written; surplus arguments are
        // ignored.
        if (width == 0 || next >= args.size()) {
            out.append(text.at(i));
            continue;
        }
        // The inserted text isn't scanned again, so an argument that itself contains %@ stays
        // literal.
        out.append(args.at(next++));
        i += width - 1;
    }
    return out;
}

PluralForm russianPlural(qint64 n)
{
    const qint64 units = n % 10;
    const qint64 tens = n % 100;
    // 21 gives units 1 and tens 21, so one; 111 gives units 1 but tens 11, so many.
    if (units == 1 && tens != 11)
        return PluralForm::one;
    if (units >= 2 && units <= 4 && (tens < 10 || tens > 19))
        return PluralForm::few;
    return PluralForm::many;
}
