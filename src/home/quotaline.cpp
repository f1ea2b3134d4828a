/*
 * Shows a traffic quota as two texts over a bar and holds the arithmetic behind them. setQuota()
 * ignores a quota equal to the held one; otherwise it stores the new one and fill() rewrites the
 * labels and repaints the bar. The bar keeps no copy but reads the owner's quota at each paint, so
 * the quota has to be stored before fill() runs. Text and bar take their warning colour from the
 * same low(), so they turn orange together.
 */
#include "quotaline.h"

#include "core/internetdate.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "platform/bytes.h"
#include "platform/sharedhelpers.h"

#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

namespace {
constexpr qint64 gib = qint64(1) << 30;

// The bar: a capsule track with the used part filled.
class QuotaBar final : public QWidget
{
public:
    // The pointer leads to the QuotaLine's own member, which is changed in place, so it stays
    // valid across setQuota() and update() is enough to show new figures.
    QuotaBar(const SpecialQuota* quota, double height, QWidget* parent) : QWidget(parent), m_quota(quota)
    {
        setFixedHeight(int(height));
        QuibTheme::follow(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuibPalette& pal = QuibTheme::shared().palette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const double radius = r.height() / 2;
        QColor track = pal.ink;
        track.setAlphaF(0.12f);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(r, radius, radius);
        const double f = QuotaLine::fraction(*m_quota);
        if (f <= 0)
            return;
        p.setBrush(QuotaLine::low(*m_quota) ? pal.orange : pal.brand);
        // The fill is never narrower than it is high, or its round ends would not fit: in a bar
        // 200 wide and 4 high, 1% would be 2 wide and is drawn as a dot of 4.
        p.drawRoundedRect(QRectF(r.left(), r.top(), std::max(r.height(), r.width() * f), r.height()), radius,
                          radius);
    }

private:
    const SpecialQuota* m_quota;
};
} // namespace

QString bytesLeft(qint64 count)
{
    return bytesLeft(count, isEnglishUI());
}

QString bytesLeft(qint64 count, bool english)
{
    if (count < gib)
        return bytes(count, english);
    // Tenths rounded down, counting the byte count as the half-byte-wide interval it
    // stands for: 1 181 116 006 bytes is 1.1 GiB to the byte and reads 1,1.
    const qint64 tenths = qint64((double(count) + 0.5) * 10.0 / double(gib));
    // A zero tenth is dropped: 20 tenths read 2, 25 read 2,5 or 2.5. The no-break space keeps
    // number and unit on one line.
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += (english ? QLatin1Char('.') : QLatin1Char(',')) + QString::number(tenths % 10);
    return text + QChar(0x00A0) + (english ? QStringLiteral("GB") : QStringLiteral("ГБ"));
}

QuotaLine::QuotaLine(SpecialQuota quota, QWidget* parent) : QWidget(parent), m_quota(std::move(quota))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_look.textSpacing);
    m_amount = new QuibTextLabel(QString(), QuibFont::footnote(QFont::DemiBold),
                                 [](const QuibPalette& p) { return p.text; });
    m_amount->setWordWrap(true);
    m_date = new QuibTextLabel(QString(), QuibFont::caption(), [](const QuibPalette& p) { return p.hint; });
    texts->addWidget(m_amount);
    texts->addWidget(m_date);
    column->addLayout(texts);
    m_bar = new QuotaBar(&m_quota, m_look.barHeight, this);
    column->addWidget(m_bar);
    // Needs both labels and the bar in place, as it writes to all three.
    fill();
}

void QuotaLine::setQuota(const SpecialQuota& quota)
{
    if (quota == m_quota)
        return;
    m_quota = quota;
    fill();
}

void QuotaLine::fill()
{
    m_amount->setText(amountText());
    const bool warn = low(m_quota);
    // The role holds the flag by value, so it keeps this state until the next fill(), whatever
    // palette it is asked with.
    m_amount->setRole([warn](const QuibPalette& p) { return warn ? p.orange : p.text; });
    const QString d = dateText();
    m_date->setText(d);
    m_date->setVisible(!d.isEmpty());
    m_bar->update();
}

qint64 QuotaLine::left(const SpecialQuota& q)
{
    // Both counts come from the service as they are: a difference beyond 64 bits
    // saturates instead of overflowing.
    qint64 difference = 0;
    // The subtraction can overflow upward only when the used count is negative and downward only
    // when it is positive, so the sign of that count picks the limit.
    if (__builtin_sub_overflow(q.limitBytes, q.usedBytes, &difference))
        difference = q.usedBytes < 0 ? std::numeric_limits<qint64>::max() : 0;
    // Use beyond the quota reads as nothing left: 120 used of 100 gives 0, not -20.
    return std::max<qint64>(0, difference);
}

bool QuotaLine::low(const SpecialQuota& q)
{
    // With a limit of 1005 the tenth is 100, so 100 left is not low and 99 is. Dividing the limit,
    // rather than multiplying what is left, cannot overflow.
    return q.exhausted.value_or(false) || left(q) < q.limitBytes / 10;
}

double QuotaLine::fraction(const SpecialQuota& q)
{
    if (q.limitBytes <= 0)
        return 0;
    return std::clamp(double(q.usedBytes) / double(q.limitBytes), 0.0, 1.0);
}

QString QuotaLine::date(const SpecialQuota& q, bool english)
{
    if (!q.resetsAt)
        return {};
    const std::optional<QDateTime> at = parseInternetDateTime(*q.resetsAt, {.fraction = true});
    if (!at)
        return {};
    const QLocale locale(english ? QStringLiteral("en_US") : QStringLiteral("ru_RU"));
    // The day is taken in local time: a renewal at 22:00 UTC falls on the next day for a user at
    // UTC+3.
    return locale.toString(at->toLocalTime().date(),
                           english ? QStringLiteral("MMMM d") : QStringLiteral("d MMMM"));
}

QString QuotaLine::amountText() const
{
    // The service's flag outranks the counts, so no remainder is shown even if the numbers still
    // leave one.
    if (m_quota.exhausted.value_or(false))
        return L(QStringLiteral("Лимит исчерпан"));
    return L(QStringLiteral("Осталось %@ из %@"), {bytesLeft(left(m_quota)), bytes(m_quota.limitBytes)});
}

QString QuotaLine::dateText() const
{
    const QString d = date(m_quota, isEnglishUI());
    if (d.isEmpty())
        return {};
    return L(QStringLiteral("обновится %@"), {d});
}
