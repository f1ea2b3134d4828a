#pragma once
// A flag as a round badge: the emoji drawn at 1.85 × the size, clipped to a circle of
// the size with a faint white ring. Hidden from accessibility.
#include <QWidget>

struct FlagCircleLook
{
    double emojiScale = 1.85;
    double ringOpacity = 0.18, ringWidth = 1;
};

class FlagCircle final : public QWidget
{
    Q_OBJECT
public:
    FlagCircle(QString flag, double size, QWidget* parent = nullptr);
    void setFlag(const QString& flag);
    const QString& flag() const { return m_flag; }
    static void paint(QPainter& painter, const QRectF& circle, const QString& flag);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_flag;
    double m_size;
};
