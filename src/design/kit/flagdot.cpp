#include "flagdot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

FlagDot::FlagDot(QString flag, double size, QWidget* parent) : QWidget(parent), m_flag(std::move(flag)), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
}

void FlagDot::setFlag(const QString& flag)
{
    if (m_flag == flag)
        return;
    m_flag = flag;
    updateGeometry();
    update();
}

QFont FlagDot::font(double size)
{
    QFont f;
    f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("Inter")});
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}

QSizeF FlagDot::measure(const QString& flag, double size)
{
    const QFontMetricsF fm(font(size));
    return {fm.horizontalAdvance(flag), fm.height()};
}

void FlagDot::paint(QPainter& painter, const QRectF& rect, const QString& flag, double size)
{
    painter.save();
    painter.setFont(font(size));
    painter.setPen(Qt::black);
    painter.drawText(rect, Qt::AlignCenter, flag);
    painter.restore();
}

QSize FlagDot::sizeHint() const
{
    return measure(m_flag, m_size).toSize();
}

void FlagDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, rect(), m_flag, m_size);
}
