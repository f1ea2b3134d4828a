#pragma once
// A flag drawn inline as emoji text at a size in pixels. A new flag replaces the old
// at once, never animated; hidden from accessibility.
#include <QWidget>

class FlagDot final : public QWidget
{
    Q_OBJECT
public:
    FlagDot(QString flag, double size, QWidget* parent = nullptr);
    void setFlag(const QString& flag);
    const QString& flag() const { return m_flag; }

    // The emoji font at a pixel size (flags need the colour emoji face).
    static QFont font(double size);
    static QSizeF measure(const QString& flag, double size);
    static void paint(QPainter& painter, const QRectF& rect, const QString& flag, double size);
    // The flag as drawn, kept per flag, size and pixel ratio.
    static QImage image(const QString& flag, double size, double dpr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_flag;
    double m_size;
};
