#pragma once
// How much of the special mode's traffic quota is left, when it renews, and a bar.
#include "core/status.h"

#include <QWidget>

class QuibTextLabel;

struct QuotaLineLook
{
    int spacing = 6, textSpacing = 2;
    double barHeight = 4;
};

class QuotaLine final : public QWidget
{
    Q_OBJECT
public:
    explicit QuotaLine(SpecialQuota quota, QWidget* parent = nullptr);
    void setQuota(const SpecialQuota& quota);

    static qint64 left(const SpecialQuota& q);
    // Less than a tenth left (integer tenth), or exhausted.
    static bool low(const SpecialQuota& q);
    static double fraction(const SpecialQuota& q);
    // The renewal day ("5 мая"), or empty when there is none or it cannot be read.
    static QString date(const SpecialQuota& q, bool english);
    QString amountText() const;
    QString dateText() const;

private:
    void fill();
    QuotaLineLook m_look;
    SpecialQuota m_quota;
    QuibTextLabel* m_amount;
    QuibTextLabel* m_date;
    QWidget* m_bar;
};

// Bytes left for people: whole tenths of a GiB from 1 GiB on (rounded down), else bytes().
QString bytesLeft(qint64 count);
QString bytesLeft(qint64 count, bool english);
