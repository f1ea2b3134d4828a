/*
 * Scales a byte count by 1024 into one of five units and joins number and unit with a no-break
 * space; the one-argument form takes the language from isEnglishUI().
 */
#include "bytes.h"

#include "platform/sharedhelpers.h"

QString bytes(qint64 count)
{
    return bytes(count, isEnglishUI());
}

QString bytes(qint64 count, bool english)
{
    static const char* const ru[] = {"Б", "КБ", "МБ", "ГБ", "ТБ"};
    static const char* const en[] = {"B", "KB", "MB", "GB", "TB"};

    // Negative counts read as 0.
    double x = count < 1 ? 0.0 : static_cast<double>(count);
    int unit = 0;
    QString number;
    if (count < 1024) {
        number = QString::asprintf("%.0f", x);
    } else {
        x /= 1024;
        unit = 1;
        // Stops at the last unit, so 5000 TB stays "5000 TB".
        while (x >= 1024 && unit < 4) {
            x /= 1024;
            ++unit;
        }
        if (x < 100) {
            number = QString::asprintf("%.1f", x);
            if (!english)
                number.replace(u'.', u',');
        } else {
            number = QString::asprintf("%.0f", x);
        }
    }
    return number + QChar(0x00A0) + QString::fromUtf8(english ? en[unit] : ru[unit]);
}
