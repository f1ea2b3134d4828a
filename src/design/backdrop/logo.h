#pragma once
// The product mark with a soft brand-coloured glow, framed 1.2 × size wide and size high.

#include <QImage>
#include <QWidget>

class Logo : public QWidget
{
    Q_OBJECT
public:
    explicit Logo(double size, QWidget* parent = nullptr);
    double markSize() const { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGlow();

    double m_size;
    QImage m_mark;
};
