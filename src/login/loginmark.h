#pragma once
// The application's mark on the login form at a given width, with a soft brand glow.

#include <QImage>
#include <QWidget>

class LoginMark final : public QWidget
{
    Q_OBJECT
public:
    explicit LoginMark(QWidget* parent = nullptr);

    void setMarkWidth(double width);
    double markWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateGlow();

    QImage m_mark;
    double m_width = 112;
};
